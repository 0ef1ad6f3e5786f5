"""cascade.desagreger and the command line's desagreger: the plug-in's bytes in a
DataArray with the fine coordinates worked out from the coarse ones, its attributes and
provenance, members with their seeds, stacks of times; the command's files and its
one-line errors."""
import subprocess
import sys

import numpy as np
import pytest

import cascade
from conftest import environnement_python

xr = pytest.importorskip("xarray")

LOI = dict(type_loi=1, parametres_loi=[-0.05, 0.1, 1.0], motif=2)


def grossier(temps=False):
    rng = np.random.default_rng(3)
    forme = (2, 4, 5) if temps else (4, 5)
    valeurs = rng.lognormal(size=forme)
    valeurs[..., 1, 2] = 0.0
    dims = ("time", "lat", "lon") if temps else ("y", "x")
    coords = {dims[-2]: 45.0 - 0.25 * np.arange(4), dims[-1]: 2.0 + 0.25 * np.arange(5)}
    if temps:
        coords["time"] = np.array(["2020-01-01T00", "2020-01-01T01"], dtype="datetime64[ns]")
    return xr.DataArray(valeurs, dims=dims, coords=coords, name="pr",
                        attrs={"units": "mm h-1", "standard_name": "rainfall_rate"})


def test_tableau_de_l_appel_direct_et_coordonnees_fines():
    C = grossier()
    F = cascade.desagreger(C, 4, **LOI, graine=11, conservation="lisse")
    brut = cascade.desagreger_champ(C.values, 0.25, 4, 1, [-0.05, 0.1, 1.0], 2, 0, [], 11, 2)
    assert F.dims == ("y", "x") and F.shape == (16, 20)
    assert F.values.tobytes() == np.asarray(brut).tobytes()
    # Centres of the fine cells within each coarse cell, in the coarse coordinates' order
    # (y decreasing here).
    assert np.allclose(F.y.values[:4], 45.0 + 0.125 - 0.0625 * (np.arange(4) + 0.5))
    assert np.allclose(F.x.values[:4], 2.0 - 0.125 + 0.0625 * (np.arange(4) + 0.5))
    assert np.allclose(F.y.values[4:8].mean(), C.y.values[1]) and np.allclose(F.x.values[-4:].mean(), C.x.values[-1])
    assert F.attrs["units"] == "mm h-1" and F.attrs["standard_name"] == "rainfall_rate"
    assert F.attrs["Conventions"] == "CF-1.8" and F.attrs["plugin"] == "desagreger_champ"
    assert F.attrs["conservation"] == "lisse" and F.attrs["D"] == 0.25 and F.attrs["facteur"] == 4
    assert list(F.attrs["seeds"]) == [11]


def test_membres_et_temps():
    C = grossier(temps=True).rename(lat="y", lon="x")
    F = cascade.desagreger(C, 2, **LOI, graine=20, membres=3)
    assert F.dims == ("membre", "time", "y", "x")
    assert F.shape == (3, 2, 8, 10)
    assert list(F.graine.values) == [20, 21, 22] and list(F.attrs["seeds"]) == [20, 21, 22]
    assert (F.time.values == C.time.values).all()
    for m, g in enumerate([20, 21, 22]):
        seul = cascade.desagreger(C, 2, **LOI, graine=g)
        assert F[m].values.tobytes() == seul.values.tobytes()
        # Block means: each time's cells (cellule, the default), the dry cell a zero block.
        moyennes = seul.values.reshape(2, 4, 2, 5, 2).mean(axis=(2, 4))
        assert np.allclose(moyennes, C.values, rtol=1e-13, atol=0)
    assert not np.array_equal(F[0].values, F[1].values)


def test_tableau_sans_coordonnees_et_refus():
    F = cascade.desagreger(np.ones((2, 3)), 2, **LOI, graine=1, D=10.0)
    assert list(F.x.values) == [2.5, 7.5, 12.5, 17.5, 22.5, 27.5]
    with pytest.raises(ValueError, match="D est requis"):
        cascade.desagreger(np.ones((2, 3)), 2, **LOI, graine=1)
    with pytest.raises(ValueError, match="conservation"):
        cascade.desagreger(grossier(), 2, **LOI, graine=1, conservation="boite")
    with pytest.raises(cascade.CascadeError, match="positives ou nulles"):
        cascade.desagreger(-grossier(), 2, **LOI, graine=1)
    irregulier = grossier().assign_coords(x=[0.0, 1.0, 3.0, 4.0, 5.0])
    with pytest.raises(ValueError, match="reguliere"):
        cascade.desagreger(irregulier, 2, **LOI, graine=1)


def commande(*options, cwd):
    return subprocess.run([sys.executable, "-m", "cascade", "desagreger", *options], cwd=cwd,
                          env=environnement_python(), capture_output=True, text=True)


def test_ligne_de_commande(tmp_path):
    C = grossier(temps=True)
    C.to_dataset().to_netcdf(tmp_path / "grossier.nc")
    base = ["--entree", "grossier.nc", "--variable", "pr", "--facteur", "2", "--graine", "5",
            "--parametres-loi", "-0.05", "0.1", "1", "--sans-progression"]
    for sortie in ("fin.nc", "fin.zarr"):
        r = commande(*base, "--membres", "2", "--sortie", sortie, cwd=tmp_path)
        assert r.returncode == 0, r.stderr
        assert r.stdout.strip() == sortie
        lu = xr.open_zarr(tmp_path / sortie) if sortie.endswith("zarr") else xr.open_dataset(tmp_path / sortie)
        attendu = cascade.desagreger(C.rename(lat="y", lon="x"), 2, **LOI, graine=5, membres=2)
        assert lu.pr.dims == ("membre", "time", "lat", "lon")
        assert lu.pr.values.tobytes() == attendu.values.tobytes()
        assert list(lu.graine.values) == [5, 6] and lu.pr.attrs["units"] == "mm h-1"
        assert "desagreger" in lu.attrs["history"] and lu.attrs["plugin"] == "desagreger_champ"
        lu.close()
    # A motif with its shape data (a turned ellipse from --forme).
    np.save(tmp_path / "ellipse.npy", np.array([0.5, 0.3, 0.0]))
    r = commande(*base, "--motif", "7", "--angle", "1", "--forme", "ellipse.npy", "--sortie",
                 "ellipse.nc", cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    attendu = cascade.desagreger(C.rename(lat="y", lon="x"), 2, 1, [-0.05, 0.1, 1.0], 7, 1,
                                 [0.5, 0.3, 0.0], graine=5, membres=1)
    with xr.open_dataset(tmp_path / "ellipse.nc") as lu:
        assert lu.pr.values.tobytes() == attendu.values.tobytes()
        assert list(lu.attrs["forme"]) == [0.5, 0.3, 0.0]
    # Dimensions already named y and x: the same bytes, and nothing on stderr.
    C.rename(lat="y", lon="x").to_dataset().to_netcdf(tmp_path / "yx.nc")
    r = commande(*base, "--entree", "yx.nc", "--sortie", "yx.nc.fin.nc", cwd=tmp_path)
    assert r.returncode == 0 and r.stderr == "", r.stderr
    with xr.open_dataset(tmp_path / "yx.nc.fin.nc") as lu:
        assert lu.pr.dims == ("membre", "time", "y", "x")
        assert lu.pr.values.tobytes() == cascade.desagreger(
            C.rename(lat="y", lon="x"), 2, **LOI, graine=5, membres=1).values.tobytes()
    # The members on two local Dask workers: the same bytes.
    pytest.importorskip("distributed")
    r = commande(*base, "--membres", "3", "--sortie", "dask.zarr", "--dask", "local:2", cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    r = commande(*base, "--membres", "3", "--sortie", "seul.zarr", cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    with xr.open_zarr(tmp_path / "dask.zarr") as d, xr.open_zarr(tmp_path / "seul.zarr") as s:
        assert d.pr.values.tobytes() == s.pr.values.tobytes()
        assert list(d.graine.values) == [5, 6, 7]
    # Usage errors: one line, status 2, nothing written; a file not ours is kept.
    (tmp_path / "autre.nc").write_text("pas a nous")
    for options, statut, message in [
            (["--variable", "tas"], 2, "--variable tas absente"),
            (["--sortie", "fin.txt"], 2, "--sortie doit finir par .nc ou .zarr"),
            (["--facteur", "1"], 2, "--facteur doit etre un entier >= 2"),
            (["--dask", "local:0"], 2, "--dask attend"),
            (["--motif", "7"], 2, "le motif 7 demande --forme FICHIER.npy"),
            (["--motif", "9"], 2, "--motif doit valoir 1 a 8"),
            (["--motif", "5", "--forme", "absent.npy"], 2, "--forme : fichier introuvable"),
            (["--sortie", "autre.nc"], 1, "ne sera pas remplace")]:
        arguments = base + ["--sortie", "x.nc"] + options
        r = commande(*arguments, cwd=tmp_path)
        assert r.returncode == statut, (options, r.stderr)
        lignes = r.stderr.strip().splitlines()
        assert len(lignes) == 1 and lignes[0].startswith("erreur : ") and message in lignes[0], r.stderr
    assert not (tmp_path / "x.nc").exists()
    assert (tmp_path / "autre.nc").read_text() == "pas a nous"


def test_loi_ajustee_une_fois_pour_les_membres():
    C = grossier()
    F = cascade.desagreger(C, 2, 1, None, 2, graine=30, membres=2)
    assert F.attrs["parametres_loi_ajustes"] == 1 and F.attrs["parametres_loi"].size == 3
    # The second member, made with the first one's fitted parameters, is the member that
    # fits again.
    seul = cascade.desagreger(C, 2, 1, None, 2, graine=31)
    assert F[1].values.tobytes() == seul.values.tobytes()
    assert np.array_equal(seul.attrs["parametres_loi"], F.attrs["parametres_loi"])


@pytest.mark.parametrize("membres, environnement, attendu", [
    (3, {"CASCADE_THREADS": "12"}, (2, 6)),
    (9, {"CASCADE_THREADS": "20"}, (3, 6)),
    (2, {"CASCADE_THREADS": "20"}, (2, 10)),
    (1, {"CASCADE_THREADS": "20"}, (1, None)),
    (5, {"CASCADE_THREADS": "11"}, (1, None)),
    (5, {"CASCADE_THREADS": "douze"}, (1, None)),
    (5, {"CASCADE_THREADS": "12", "CASCADE_CHEMIN": "simple"}, (1, None)),
    (5, {"CASCADE_THREADS": "12", "CASCADE_CHEMIN": "parallele"}, (2, 6)),
])
def test_partage_des_fils_entre_membres(membres, environnement, attendu):
    from cascade.desagregation import partage_des_fils
    assert partage_des_fils(membres, environnement) == attendu


@pytest.mark.parametrize("conservation", ["cellule", "lisse"])
def test_membres_a_la_fois_les_octets_de_chacun_seul(monkeypatch, conservation):
    # Twelve threads: the members after the first run two at once on six threads each;
    # each is the bytes of its own call on one thread. A stack of times, missing and dry
    # cells.
    rng = np.random.default_rng(8)
    C = rng.lognormal(size=(12, 10, 2))
    C[3, 4, 0], C[7, 2, 1] = 0.0, np.nan
    monkeypatch.setenv("CASCADE_THREADS", "12")
    F = cascade.desagreger(C, 8, **LOI, graine=40, D=1.0, membres=5, conservation=conservation)
    assert F.dims == ("membre", "time", "y", "x") and F.shape == (5, 2, 96, 80)
    monkeypatch.setenv("CASCADE_THREADS", "1")
    for m in range(5):
        seul = cascade.desagreger(C, 8, **LOI, graine=40 + m, D=1.0, conservation=conservation)
        assert F[m].values.tobytes() == seul.values.tobytes()
    with pytest.raises(ValueError, match="membres"):
        cascade.desagreger(C, 8, **LOI, graine=40, D=1.0, membres=0)
