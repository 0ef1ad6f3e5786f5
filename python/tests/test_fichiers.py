"""NetCDF and Zarr files: the CF rules a checker applies, the provenance of the call,
a zoom's coordinates in its parent's frame, the field written by blocks, statistics."""
import hashlib
import re
import tracemalloc

import netCDF4
import numpy as np
import pytest

import cascade
from cascade import fichiers

SIMULATION = [1, 0.5, 0.05, 1 / 32, 2, [1, 0, 1], 5, 1,
              np.array([[0.0, 0.0], [0.4, 0.0], [0.2, 0.3], [0.0, 0.0]])]
CADRE = [0.25, 0.125, 0.5, 0.25]
NOM_CF = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
DATE = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")


def verifier_cf(nc, champs):
    """The rules of a CF 1.8 checker that apply to our files: Conventions, names, the
    coordinate variables (units, axis, long_name, monotonic, no missing values) and
    every data variable on them with a long_name and units."""
    assert nc.getncattr("Conventions") == "CF-1.8"
    for attribut in ("title", "source", "history"):
        assert isinstance(nc.getncattr(attribut), str) and nc.getncattr(attribut)
    noms = list(nc.ncattrs()) + list(nc.variables) + list(nc.dimensions)
    noms += [a for v in nc.variables.values() for a in v.ncattrs()]
    assert all(NOM_CF.match(n) or n == "_FillValue" for n in noms), noms
    for nom, axe in (("x", "X"), ("y", "Y")):
        v = nc[nom]
        assert v.dimensions == (nom,) and v.dtype == np.float64
        assert v.units == "1" and v.axis == axe and v.long_name
        assert "_FillValue" not in v.ncattrs() and "missing_value" not in v.ncattrs()
        assert (np.diff(v[:]) > 0).all()
    for nom in champs:
        v = nc[nom]
        assert v.dimensions == ("y", "x") and v.long_name and v.units == "1"
        assert "standard_name" not in v.ncattrs()   # none fits a dimensionless field


@pytest.fixture(scope="module")
def simulation():
    return cascade.simuler_cascade(*SIMULATION, nargout=5, graine=11)


def test_netcdf_suit_cf_et_porte_la_provenance(tmp_path, simulation):
    Qr, T, Z, x, y = simulation
    provenance = fichiers.attributs_provenance("simuler_cascade", SIMULATION, 11, "essai")
    fichiers.ecrire_netcdf(tmp_path / "s.nc", Qr, x, y, provenance)
    with netCDF4.Dataset(tmp_path / "s.nc") as nc:
        verifier_cf(nc, ["Qr"])
        assert nc["Qr"][:].data.tobytes() == np.ascontiguousarray(Qr).tobytes()
        assert nc["x"][:].data.tobytes() == x.tobytes() and nc["y"][:].data.tobytes() == y.tobytes()
        assert "nom_long" not in nc["Qr"].ncattrs()   # English names only
        assert nc.version == cascade.__version__ and nc.plugin == "simuler_cascade"
        assert nc.seed == 11 and nc["Qr"].dtype == np.float64
        assert DATE.match(nc.date_created) and nc.history == f"{nc.date_created} essai"
        entrees = {"x_max": 1, "y_max": 0.5, "r_min": 0.05, "dx": 1 / 32, "type_loi": 2,
                   "motif": 5, "angle": 1}
        for nom, valeur in entrees.items():
            assert nc.getncattr(nom) == valeur, nom
        np.testing.assert_array_equal(nc.parametres_loi, [1, 0, 1])
        # The outline in storage order (column x, then column y) with its size.
        np.testing.assert_array_equal(nc.forme, SIMULATION[8].ravel("F"))
        np.testing.assert_array_equal(nc.forme_shape, [4, 2])
        np.testing.assert_array_equal(nc.origin, [0, 0])
        assert "cadre" not in nc.ncattrs() and "parent_file" not in nc.ncattrs()


def test_zoom_dans_le_repere_du_parent(tmp_path, simulation):
    """The zoom's nodes fall on its parent's nodes; a zoom of a zoom whose parent is a
    NetCDF file of ours adds that file's origin, so the whole chain overlays."""
    Qr, T, Z, x, y = simulation
    sim = fichiers.ecrire_netcdf(tmp_path / "s.nc", Qr, x, y,
                                 fichiers.attributs_provenance("simuler_cascade", SIMULATION, 11))
    zoom = [CADRE, 1 / 64, 0.02, 0.05, T, Z]
    Q1, T1, Z1, x1, y1 = cascade.zoomer_cascade(*zoom, nargout=5, graine=12)
    premier = fichiers.ecrire_netcdf(tmp_path / "z.nc", Q1, x1, y1,
                                     fichiers.attributs_provenance("zoomer_cascade", zoom, 12),
                                     cadre=CADRE, parent=sim)
    cadre2 = [0.125, 0.0625, 0.125, 0.125]
    zoom2 = [cadre2, 1 / 128, 0.01, 0.02, T1, Z1]
    Q2, _, _, x2, y2 = cascade.zoomer_cascade(*zoom2, nargout=5, graine=13)
    fichiers.ecrire_zarr(tmp_path / "zz.zarr", Q2, x2, y2,
                         fichiers.attributs_provenance("zoomer_cascade", zoom2, 13),
                         cadre=cadre2, parent=premier)
    with netCDF4.Dataset(sim) as s, netCDF4.Dataset(premier) as z:
        verifier_cf(z, ["Qr"])
        np.testing.assert_array_equal(z["x"][:], x1.ravel() + 0.25)
        np.testing.assert_array_equal(z["y"][:], y1.ravel() + 0.125)
        # Every other node of the zoom is a node of the simulation.
        assert np.isin(z["x"][::2], s["x"][:]).all() and np.isin(z["y"][::2], s["y"][:]).all()
        np.testing.assert_array_equal(z.cadre, CADRE)
        np.testing.assert_array_equal(z.origin, [0.25, 0.125])
        assert z.parent_file == str(sim)
        np.testing.assert_array_equal(z.tirages_shape, T.shape)
        assert z.tirages_sha256 == hashlib.sha256(T.tobytes("F")).hexdigest()
        assert z.zones_sha256 == hashlib.sha256(Z.tobytes("F")).hexdigest()
        assert "tirages" not in z.ncattrs()
        xz = z["x"][:]
    import xarray
    zz = xarray.open_zarr(tmp_path / "zz.zarr")
    assert zz.attrs["origin"] == [0.375, 0.1875] and zz.attrs["parent_file"] == str(premier)
    np.testing.assert_array_equal(zz["x"].values, x2.ravel() + 0.375)
    assert np.isin(zz["x"].values[::2], xz).all()


def test_zarr_meme_contenu_que_netcdf(tmp_path, simulation):
    import xarray
    Qr, T, Z, x, y = simulation
    provenance = fichiers.attributs_provenance("simuler_cascade", SIMULATION, 11)
    fichiers.ecrire_netcdf(tmp_path / "s.nc", Qr, x, y, provenance)
    fichiers.ecrire_zarr(tmp_path / "s.zarr", Qr, x, y, provenance, morceau=8)
    nc = xarray.open_dataset(tmp_path / "s.nc")
    zr = xarray.open_zarr(tmp_path / "s.zarr")
    assert sorted(zr.attrs) == sorted(nc.attrs)
    for cle, valeur in nc.attrs.items():
        np.testing.assert_array_equal(zr.attrs[cle], valeur, err_msg=cle)
    for nom in ("x", "y", "Qr"):
        # A NaN fill value: no node (0, or a zero of the field) reads as missing.
        assert zr[nom].values.tobytes() == nc[nom].values.tobytes(), nom
        assert zr[nom].attrs == nc[nom].attrs, nom
    assert zr["Qr"].encoding["chunks"] == (8, 8)


@pytest.mark.parametrize("ecrire", [fichiers.ecrire_netcdf, fichiers.ecrire_zarr],
                         ids=["netcdf", "zarr"])
def test_champ_ecrit_par_blocs_sans_seconde_copie(tmp_path, monkeypatch, ecrire):
    """A field stored column by column, as the plug-ins return it, is written without
    a second full copy: the peak of NumPy's allocations stays under an eighth of it."""
    monkeypatch.setattr(fichiers, "VALEURS_PAR_BLOC", 1 << 15)
    n = 1024
    Qr = np.asfortranarray(np.random.default_rng(1).random((n, n)))
    x = y = np.arange(n) / n
    provenance = fichiers.attributs_provenance("simuler_cascade", [1, 1, 0.5, 1 / n], 1)
    options = {"morceau": 128} if ecrire is fichiers.ecrire_zarr else {}
    chemin = tmp_path / ("q.zarr" if options else "q.nc")
    # A small file first: the modules the writer imports on its first call are not the
    # field's copy, whatever ran before this test.
    ecrire(tmp_path / ("petit" + chemin.suffix), np.asfortranarray(Qr[:8, :8]), x[:8], y[:8],
           provenance, **options)
    tracemalloc.start()
    try:
        ecrire(chemin, Qr, x, y, provenance, **options)
        _, pic = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert pic < Qr.nbytes / 8, pic
    if options:
        import zarr
        assert zarr.open_group(str(chemin), mode="r")["Qr"][:].tobytes() == np.ascontiguousarray(Qr).tobytes()
    else:
        with netCDF4.Dataset(chemin) as nc:
            assert nc["Qr"][:].data.tobytes() == np.ascontiguousarray(Qr).tobytes()


def test_statistiques_en_netcdf_et_zarr(tmp_path):
    import xarray
    rng = np.random.default_rng(2)
    stats = {"nombre": 3, "moyenne": rng.random((3, 4)), "variance": rng.random((3, 4)),
             "moment_2": rng.random((3, 4)), "moment_0.5": rng.random((3, 4)),
             "moment_-1": rng.random((3, 4))}
    x, y = fichiers.coordonnees_grille(0.25, 3, 4)
    provenance = fichiers.attributs_provenance("simuler_cascade", [0.75, 0.5, 0.1, 0.25], None)
    fichiers.ecrire_statistiques_netcdf(tmp_path / "s.nc", stats, [7, 8, 9], x, y, provenance)
    fichiers.ecrire_statistiques_zarr(tmp_path / "s.zarr", stats, [7, 8, 9], x, y, provenance)
    noms = {"moyenne": "moyenne", "variance": "variance", "moment_2": "moment_2",
            "moment_0.5": "moment_0p5", "moment_-1": "moment_m1"}
    with netCDF4.Dataset(tmp_path / "s.nc") as nc:
        verifier_cf(nc, noms.values())
        assert nc.realisations == 3 and "seed" not in nc.ncattrs()
        assert nc["graine"].dimensions == ("realisation",) and list(nc["graine"][:]) == [7, 8, 9]
        assert nc["moment_0p5"].order == 0.5 and nc["moment_m1"].order == -1
    zr = xarray.open_zarr(tmp_path / "s.zarr")
    for cle, nom in noms.items():
        assert zr[nom].values.tobytes() == stats[cle].tobytes(), nom
    assert list(zr["graine"].values) == [7, 8, 9]
    np.testing.assert_array_equal(zr["x"].values, [0, 0.25, 0.5, 0.75])


def test_refus_avant_d_ecrire(tmp_path, simulation):
    Qr, T, Z, x, y = simulation
    provenance = fichiers.attributs_provenance("simuler_cascade", SIMULATION, 11)
    autre = tmp_path / "autre.nc"
    with netCDF4.Dataset(autre, "w") as nc:
        nc.titre = "pas un fichier de cascade"
    cas = [
        (dict(x=x[:, 1:]), "Qr est 17 x 33 mais la grille a 17 lignes"),
        (dict(Qr=Qr.ravel()), "Qr doit etre une matrice ny x nx"),
        (dict(cadre=[0, 0, 1]), "le cadre doit avoir quatre valeurs"),
        (dict(parent=autre), "n'est pas un fichier de cascade lisible"),
        (dict(parent=tmp_path / "absent.nc"), "n'est pas un fichier de cascade lisible"),
    ]
    for ecrire in (fichiers.ecrire_netcdf, fichiers.ecrire_zarr):
        for changement, message in cas:
            arguments = {**dict(Qr=Qr, x=x, y=y, provenance=provenance), **changement}
            chemin = tmp_path / "refus"
            with pytest.raises(ValueError, match=re.escape(message)):
                ecrire(chemin, **arguments)
            assert not chemin.exists(), (ecrire.__name__, message)
    with pytest.raises(ValueError, match="composer_zones"):
        fichiers.attributs_provenance("composer_zones", [], None)
    with pytest.raises(ValueError, match="au plus 6 entrees"):
        fichiers.attributs_provenance("zoomer_cascade", [0] * 7, None)


def test_unites_physiques_et_crs(tmp_path, simulation):
    """A physical cell size scales the coordinates (cell_size recorded), the unit and
    the CRS label them (CF grid mapping named by the field), the field gets its
    standard_name and units; NetCDF and Zarr say the same; integers stay integers."""
    import xarray
    Qr, T, Z, x, y = simulation
    provenance = fichiers.attributs_provenance("simuler_cascade", SIMULATION, 11)
    lambert = {"grid_mapping_name": "lambert_conformal_conic",
               "standard_parallel": [44.0, 49.0], "longitude_of_central_meridian": 3.0}
    for crs, attendu in ((2154, {"epsg_code": "EPSG:2154"}), (lambert, lambert)):
        unites = fichiers.Unites(maille=250, unite="m", crs=crs,
                                 standard_name="precipitation_flux", units="kg m-2 s-1")
        fichiers.ecrire_netcdf(tmp_path / "p.nc", Qr, x, y, provenance, unites=unites)
        fichiers.ecrire_zarr(tmp_path / "p.zarr", Qr, x, y, provenance, unites=unites)
        with netCDF4.Dataset(tmp_path / "p.nc") as nc:
            np.testing.assert_array_equal(nc["x"][:], x.ravel() * (250 / (1 / 32)))
            assert nc["x"].units == "m" and nc["y"].standard_name == "projection_y_coordinate"
            assert nc["Qr"].grid_mapping == "crs" and nc["Qr"].units == "kg m-2 s-1"
            assert nc["Qr"].standard_name == "precipitation_flux" and nc.cell_size == 250
            for cle, valeur in attendu.items():
                np.testing.assert_array_equal(nc["crs"].getncattr(cle), valeur)
            assert nc.type_loi.dtype == np.int32 and nc.motif.dtype == np.int32
            assert nc.angle.dtype == np.int32 and nc.r_min.dtype == np.float64
        nc, zr = xarray.open_dataset(tmp_path / "p.nc"), xarray.open_zarr(tmp_path / "p.zarr")
        for nom in ("x", "y", "Qr", "crs"):
            def listes(attributs):
                return {k: np.asarray(v).tolist() for k, v in attributs.items()}
            assert listes(zr[nom].attrs) == listes(nc[nom].attrs), nom
        assert zr["x"].values.tobytes() == nc["x"].values.tobytes()
        assert zr.attrs["cell_size"] == 250 and zr.attrs["type_loi"] == 2
    # A unit alone labels the domain's coordinates; a scale may be given instead.
    fichiers.ecrire_netcdf(tmp_path / "m.nc", Qr, x, y, provenance,
                           unites=fichiers.Unites(unite="km", echelle=2.0))
    with netCDF4.Dataset(tmp_path / "m.nc") as nc:
        np.testing.assert_array_equal(nc["x"][:], x.ravel() * 2.0)
        assert nc["x"].units == "km" and nc.cell_size == 2 / 32 and "grid_mapping" not in nc["Qr"].ncattrs()
    # A cell size needs the grid step of the call.
    with pytest.raises(ValueError, match="maille demande le pas dx"):
        fichiers.ecrire_zarr(tmp_path / "r.zarr", Qr, x, y,
                             fichiers.attributs_provenance("simuler_cascade", [1, 0.5], 11),
                             unites=fichiers.Unites(maille=1))
    assert not (tmp_path / "r.zarr").exists()


@pytest.mark.parametrize("options, message", [
    (dict(maille=0), "maille doit etre un reel fini strictement positif"),
    (dict(echelle=float("nan")), "echelle doit etre"),
    (dict(maille=1, echelle=1), "maille et echelle ne se donnent pas ensemble"),
    (dict(unite=""), "unite doit etre un texte non vide"),
    (dict(units=3), "units doit etre un texte non vide"),
    (dict(standard_name="pluie horaire"), "standard_name doit etre un nom CF"),
    (dict(crs=-4), "crs doit etre un code EPSG"),
    (dict(crs=True), "crs doit etre un code EPSG"),
    (dict(crs={"a": 1}), "crs : les attributs d'une projection CF"),
])
def test_unites_refusees(options, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        fichiers.Unites(**options)
