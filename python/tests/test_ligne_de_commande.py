"""python3 -m cascade as a user meets it: every user error is one line and a documented
status, checked before anything is written; NetCDF, Zarr and statistics files; the PNG
of a field with zeros; the zoom's line dropped by --silencieux."""
import pickle
import subprocess
import sys
import warnings

import netCDF4
import numpy as np
import pytest

import cascade
import cascade.geant
from cascade import ensemble, images
from cascade.__main__ import ErreurUsage, _grappe_locale
from cascade.realisations import recette_zoom
from conftest import environnement_python
from test_cli import SIMULER, lire_png

# Law 3 with W0 = 0: every node that a disc covers is 0, the others keep one value.
ZEROS = ["simuler", "--x-max", "1", "--y-max", "0.5", "--r-min", "0.1", "--dx", "0.03125",
         "--loi", "3", "--parametres-loi", "0", "0", "0.3", "--motif", "2", "--angle", "0"]


GEANT = ["geant", *SIMULER[1:], "--graine", "5"]


def lancer(*arguments, cwd):
    # Warnings are errors: a NumPy warning would end the command.
    return subprocess.run([sys.executable, "-W", "error", "-m", "cascade", *arguments], cwd=cwd,
                          env=environnement_python(), capture_output=True, text=True,
                          timeout=300)


def zoom(tirages, zones, *autres):
    return ["zoomer", "--cadre", "0.25", "0.125", "0.5", "0.25", "--dx", "0.015625", "--r-min",
            "0.02", "--r-min-prec", "0.05", "--tirages", tirages, "--zones", zones, *autres]


@pytest.fixture(scope="module")
def fichiers_essai(tmp_path_factory):
    """A realisation's draws and zones, a garbage .npy, a text array and a NetCDF file
    that is not ours."""
    d = tmp_path_factory.mktemp("entrees")
    _, T, Z = cascade.simuler_cascade(1, 0.5, 0.05, 0.03125, 2, [1, 0, 1], 2, 0, graine=3)
    np.save(d / "T.npy", T)
    np.save(d / "Z.npy", Z)
    (d / "poubelle.npy").write_bytes(b"pas un tableau")
    np.save(d / "texte.npy", np.array(["a", "b"]))
    with netCDF4.Dataset(d / "autre.nc", "w") as nc:
        nc.titre = "autre"
    return d


def cas_d_erreur(d):
    T, Z = str(d / "T.npy"), str(d / "Z.npy")
    motif_6 = [a if a != "2" or SIMULER[i - 1] != "--motif" else "6" for i, a in enumerate(SIMULER)]
    loi_7 = [a if SIMULER[i - 1] != "--loi" else "7" for i, a in enumerate(SIMULER)]
    return [
        # (command line, status, start of the message after "erreur : ")
        (zoom(str(d / "absent.npy"), Z), 2, "--tirages : fichier introuvable"),
        (zoom(str(d / "poubelle.npy"), Z), 2, "--tirages : "),
        (zoom(T, str(d / "texte.npy")), 2, "--zones : "),
        (zoom(T, Z, "--parent", str(d / "autre.nc"), "--netcdf"), 2, "--parent : "),
        (zoom(T, Z, "--parent", str(d / "T.npy")), 2, "--parent ne sert qu'avec --netcdf ou --zarr"),
        ([*SIMULER, "--forme", str(d / "absent.npy")], 2, "--forme : fichier introuvable"),
        ([*SIMULER, "--nombre", "0"], 2, "--nombre doit etre un entier strictement positif !"),
        ([*SIMULER, "--nombre", "0", "--statistiques"], 2, "--nombre doit etre"),
        ([*SIMULER, "--graine", "4294967295", "--nombre", "3"], 2,
         "les graines 4294967295 a 4294967297 depassent 4294967295"),
        ([*SIMULER, "--graine", "-1"], 2, "--graine doit etre un entier de 0 a 4294967295 !"),
        (motif_6, 2, "le motif 6 demande --forme FICHIER.npy"),
        ([*SIMULER, "--statistiques", "--png"], 2, "--png ne s'applique pas a --statistiques"),
        ([*SIMULER, "--colormap", "jet"], 2, "--colormap et --echelle ne servent qu'avec --png !"),
        ([*SIMULER, "--dask", "local:0"], 2, "--dask attend"),
        ([*SIMULER, "--sortie", str(d / "T.npy" / "dessous")], 2, "--sortie : impossible d'ecrire"),
        ([*SIMULER, "--graine", "abc"], 2, "argument --graine: invalid int value"),
        ([*SIMULER, "--maille", "30"], 2, "--maille ne sert qu'avec --netcdf ou --zarr !"),
        ([*SIMULER, "--netcdf", "--crs", "lambert"], 2, "--crs attend un code EPSG"),
        ([*SIMULER, "--zarr", "--crs", '{"a": 1}'], 2, "crs : les attributs d'une projection CF"),
        ([*SIMULER, "--netcdf", "--maille", "-1"], 2, "maille doit etre un reel fini"),
        ([*SIMULER, "--netcdf", "--standard-name", "pluie horaire"], 2, "standard_name doit"),
        (["simuler", "--x-max", "1"], 2, "the following arguments are required"),
        (loi_7, 1, "simuler_cascade: Loi inconnue !"),
        (zoom(T, Z)[:-2], 2, "--tirages demande --zones Z.npy !"),
        ([*zoom(T, Z)[:10], "--geant", T], 2, f"--geant : {T} n'est pas un champ geant"),
        ([*GEANT, "--memoire-worker", "3GB"], 2, "--memoire-worker ne sert qu'avec --dask local:N !"),
        ([*GEANT, "--tuile", "1", "2", "3"], 2, "--tuile attend un cote"),
        ([*GEANT, "--verifier", "2", "--essai-a-blanc"], 2, "--verifier attend"),
        ([*GEANT, "--dask", "local:x"], 2, "--dask attend"),
        ([*GEANT, "--sortie", str(d / "T.npy" / "dessous" / "g.zarr")], 2, "--sortie : impossible"),
        ([a if a != "2" or GEANT[i - 1] != "--loi" else "7" for i, a in enumerate(GEANT)], 1,
         "geant: Loi inconnue !"),
    ]


def test_chaque_erreur_une_ligne_et_son_statut(tmp_path, fichiers_essai):
    for arguments, statut, message in cas_d_erreur(fichiers_essai):
        fini = lancer(*arguments, "--sans-progression", cwd=tmp_path)
        assert (fini.returncode, fini.stdout) == (statut, ""), (arguments, fini.stderr)
        lignes = fini.stderr.splitlines()
        assert len(lignes) == 1 and lignes[0].startswith(f"erreur : {message}"), (arguments, lignes)
        assert not (tmp_path / "sortie").exists(), arguments


def test_dernieres_graines_admises(tmp_path):
    fini = lancer(*SIMULER, "--graine", "4294967293", "--nombre", "3", "--sortie", "s",
                  "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    assert sorted(p.name for p in (tmp_path / "s").glob("*_Qr.npy")) == [
        f"simulation_{g}_Qr.npy" for g in (4294967293, 4294967294, 4294967295)]


def test_png_d_un_champ_avec_zeros(tmp_path):
    fini = lancer(*ZEROS, "--graine", "4", "--png", "--sortie", "s", "--sans-progression",
                  cwd=tmp_path)
    assert fini.returncode == 0 and fini.stderr == "", fini.stderr
    Qr = np.load(tmp_path / "s" / "simulation_4_Qr.npy")
    assert 0.05 < (Qr == 0).mean() < 0.95
    pixels = lire_png((tmp_path / "s" / "simulation_4.png").read_bytes())
    np.testing.assert_array_equal(pixels, np.where(Qr[::-1] == 0, 0, 255))


def test_echelle_log_sur_les_valeurs_positives():
    e = np.e
    Qr = np.array([[0, 1, e ** 2], [e, 0, e ** 4]])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        gris = images.gris_du_champ(Qr)
    # Logs 0, 1, 2, 4 stretched over 1..255 (63.5 levels per unit, truncated); zeros at 0.
    assert gris.tolist() == [[0, 1, 128], [64, 0, 255]]
    assert images.gris_du_champ(np.zeros((2, 2))).tolist() == [[0, 0], [0, 0]]
    sans_zero = np.array([[1, e, e ** 2]])
    assert images.gris_du_champ(sans_zero).tobytes() == cascade.convertir_image(np.log(sans_zero)).tobytes()
    assert images.gris_du_champ(Qr, "lineaire").tobytes() == cascade.convertir_image(Qr).tobytes()


def test_netcdf_zarr_et_statistiques_de_la_ligne_de_commande(tmp_path):
    import xarray
    fini = lancer(*SIMULER, "--graine", "20", "--nombre", "2", "--netcdf", "--zarr",
                  "--sortie", "s", "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    fini = lancer(*zoom("s/simulation_21_T.npy", "s/simulation_21_Z.npy"), "--graine", "30",
                  "--netcdf", "--zarr", "--parent", "s/simulation_21.nc", "--sortie", "s",
                  "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    Qr = np.load(tmp_path / "s" / "zoom_30_Qr.npy")
    nc = xarray.open_dataset(tmp_path / "s" / "zoom_30.nc")
    zr = xarray.open_zarr(tmp_path / "s" / "zoom_30.zarr")
    parent = xarray.open_dataset(tmp_path / "s" / "simulation_21.nc")
    for f in (nc, zr):
        assert f["Qr"].values.tobytes() == np.ascontiguousarray(Qr).tobytes()
        assert f.attrs["seed"] == 30 and f.attrs["parent_file"] == "s/simulation_21.nc"
        assert f.attrs["history"].endswith("--sans-progression")
        assert np.isin(f["x"].values[::2], parent["x"].values).all()
        assert f["x"].values[0] == 0.25 and f["y"].values[0] == 0.125

    fini = lancer(*SIMULER, "--graine", "20", "--nombre", "3", "--statistiques", "2", "0.5",
                  "--netcdf", "--zarr", "--sortie", "t", "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    assert fini.stdout.split() == [f"t/simulation_statistiques{s}" for s in (".npz", ".nc", ".zarr")]
    npz = np.load(tmp_path / "t" / "simulation_statistiques.npz")
    nc = xarray.open_dataset(tmp_path / "t" / "simulation_statistiques.nc")
    zr = xarray.open_zarr(tmp_path / "t" / "simulation_statistiques.zarr")
    forme = np.load(tmp_path / "s" / "simulation_20_Qr.npy").shape
    for f in (nc, zr):
        assert f.attrs["realisations"] == 3 and list(f["graine"].values) == [20, 21, 22]
        for cle, nom in (("moyenne", "moyenne"), ("variance", "variance"),
                         ("moment_2", "moment_2"), ("moment_0.5", "moment_0p5")):
            assert f[nom].values.tobytes() == np.ascontiguousarray(npz[cle]).tobytes(), nom
        assert f["moyenne"].shape == forme
        assert f["x"].values.tobytes() == parent["x"].values.tobytes()


def test_unites_et_avertissements_de_la_ligne_de_commande(tmp_path, fichiers_essai):
    """--maille, --unite, --crs, --standard-name and --units reach the files; inputs
    that plainly say something else than meant are warned of, one line each, and made."""
    import xarray
    crs = '{"grid_mapping_name": "transverse_mercator", "scale_factor_at_central_meridian": 0.9996}'
    fini = lancer(*SIMULER, "--graine", "3", "--netcdf", "--zarr", "--maille", "25", "--unite", "m",
                  "--crs", crs, "--units", "mm", "--sortie", "s", "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0 and fini.stderr == "", fini.stderr
    for f in (xarray.open_dataset(tmp_path / "s" / "simulation_3.nc"),
              xarray.open_zarr(tmp_path / "s" / "simulation_3.zarr")):
        assert f["x"].values[1] == 25 and f["x"].attrs["units"] == "m"
        assert f["Qr"].attrs["units"] == "mm" and f["Qr"].attrs["grid_mapping"] == "crs"
        assert f["crs"].attrs["grid_mapping_name"] == "transverse_mercator"
    inverses = [a if SIMULER[i - 1] != "--r-min" else "0.01" for i, a in enumerate(SIMULER)]
    d = fichiers_essai
    for arguments, debut in ((inverses, "attention : r_min (0.01) est plus petit que la moitie "
                                        "du pas dx (0.03125)"),
                             ([*zoom(str(d / "T.npy"), str(d / "Z.npy"))[:-6], "--r-min-prec", "0.1",
                               "--tirages", str(d / "T.npy"), "--zones", str(d / "Z.npy")],
                              "attention : r_min_prec (0.1) ne correspond pas aux tirages")):
        fini = lancer(*arguments, "--graine", "4", "--sortie", "t", "--sans-progression",
                      cwd=tmp_path)
        assert fini.returncode == 0 and fini.stderr.startswith(debut), fini.stderr
        assert len(fini.stderr.splitlines()) == 1


def test_silencieux(tmp_path, fichiers_essai, capsys):
    d = fichiers_essai
    arguments = zoom(str(d / "T.npy"), str(d / "Z.npy"), "--graine", "8", "--sortie", "s",
                     "--sans-progression")
    assert "nombre de points tires : " in lancer(*arguments, cwd=tmp_path).stdout
    fini = lancer(*arguments, "--silencieux", cwd=tmp_path)
    assert fini.returncode == 0 and "nombre de points tires" not in fini.stdout
    assert fini.stdout.split()[0] == "s/zoom_8_Qr.npy"

    T, Z = np.load(d / "T.npy"), np.load(d / "Z.npy")
    entrees = ([0.25, 0.125, 0.5, 0.25], 0.015625, 0.02, 0.05, T, Z)
    bruyant = cascade.zoomer_cascade(*entrees, graine=8)
    assert capsys.readouterr().out.startswith("nombre de points tires : ")
    silencieux = cascade.zoomer_cascade(*entrees, graine=8, silencieux=True)
    assert capsys.readouterr().out == ""
    assert all(a.tobytes() == b.tobytes() for a, b in zip(bruyant, silencieux))
    ensemble.fichiers(recette_zoom(*entrees), [9], tmp_path / "e", "zoom", silencieux=True)
    ensemble.statistiques(recette_zoom(*entrees), [9], silencieux=True)
    assert capsys.readouterr().out == ""


def test_refus_d_un_worker_revient_entier():
    erreur = cascade.CascadeError("simuler_cascade", "Loi inconnue !", "cascade:simuler_cascade")
    copie = pickle.loads(pickle.dumps(erreur))
    assert (str(copie), copie.plugin, copie.message, copie.identifiant) == (
        "simuler_cascade: Loi inconnue !", "simuler_cascade", "Loi inconnue !",
        "cascade:simuler_cascade")


def test_adresse_dask():
    assert [_grappe_locale(a) for a in ("local", "local:3", "localhost:8786",
                                        "tcp://local:8786")] == [2, 3, None, None]
    for mauvaise in ("local:0", "local:", "local:x"):
        with pytest.raises(ErreurUsage):
            _grappe_locale(mauvaise)


def test_geant_verifie_et_zoome_comme_l_appel_entier(tmp_path):
    # A store made tile by tile on two local workers, its tiles checked against windows,
    # and a zoom of a frame of it: the files of the zoom of the whole simulation.
    # Warnings are errors there too, but for the deprecations that Dask's own loop raises.
    fini = subprocess.run(
        [sys.executable, "-W", "error", "-W", "ignore::DeprecationWarning", "-m", "cascade",
         *GEANT, "--tuile", "16", "16", "--dask", "local:2", "--memoire-worker", "1GB",
         "--verifier", "5", "--sortie", "g.zarr", "--sans-progression"], cwd=tmp_path,
        env=environnement_python(), capture_output=True, text=True, timeout=300)
    assert fini.returncode == 0, fini.stderr
    assert fini.stdout.splitlines() == [
        str(tmp_path / "g.zarr"),
        "verification of 5 tiles against windows of the whole call: identical"]
    entier = lancer(*SIMULER, "--graine", "5", "--sortie", "s", "--sans-progression", cwd=tmp_path)
    assert entier.returncode == 0, entier.stderr
    assert np.load(tmp_path / "s" / "simulation_5_Qr.npy").tobytes() == \
        cascade.geant.ouvrir(tmp_path / "g.zarr").groupe["Qr"][:].tobytes()
    cadre = ["--cadre", "0.3", "0.1", "0.25", "0.2", "--dx", "0.0078125", "--r-min", "0.02",
             "--graine", "8", "--silencieux", "--sans-progression"]
    z1 = lancer("zoomer", *cadre, "--geant", "g.zarr", "--sortie", "z1", cwd=tmp_path)
    z2 = lancer("zoomer", *cadre, "--r-min-prec", "0.05", "--tirages", "s/simulation_5_T.npy",
                "--zones", "s/simulation_5_Z.npy", "--sortie", "z2", cwd=tmp_path)
    assert z1.returncode == 0 and z2.returncode == 0, (z1.stderr, z2.stderr)
    for suffixe in ("Qr", "T", "Z"):
        assert (tmp_path / "z1" / f"zoom_8_{suffixe}.npy").read_bytes() == \
            (tmp_path / "z2" / f"zoom_8_{suffixe}.npy").read_bytes()
    essai = lancer(*GEANT, "--essai-a-blanc", "--tuile", "16", "--sortie", "e.zarr",
                   "--sans-progression", cwd=tmp_path)
    assert essai.returncode == 0 and "pulses" in essai.stdout, essai.stderr
    assert not (tmp_path / "e.zarr").exists() and not list(tmp_path.glob("*routage*"))
