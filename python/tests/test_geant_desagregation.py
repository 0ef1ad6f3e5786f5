"""A downscaling made tile by tile: each tile is the whole call of its tile widened by the
margin, with the whole field's small scales there, byte for byte, in this process and
on a local cluster; with 'lisse' the store is the whole field's call itself. A run
stopped at any moment is resumed to the same bytes; the command line's --geant stops
with one line and status 130 and the same command resumes it."""
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
import pytest

import cascade
from cascade import _geant
from cascade import geant as G
from cascade import geant_desagregation as GD
from cascade import stockage_geant as S
from cascade.desagregation import desagreger_tableau
from conftest import environnement_python
from test_geant_reprise import contenu

# 64 x 64 coarse cells at facteur 8, tiles of 16 cells, r_max 4 D: margins of 4 cells,
# 16 tiles, corner, edge and inner ones.
D, FACTEUR, LOI, PARAMETRES, MOTIF, GRAINE, R_MAX, TUILE = 1.0, 8, 1, [-0.05, 0.1, 1.0], 2, 7, 4.0, 16


def grossier(ny=64, nx=64):
    """A coarse field with a dry and a missing cell."""
    C = np.random.default_rng(3).gamma(2.0, 1.0, (ny, nx))
    C[5, 7] = 0.0
    C[min(20, ny - 1), min(30, nx - 1)] = np.nan
    return C


def poids_fins(C):
    y, x = np.mgrid[0:C.shape[0] * FACTEUR, 0:C.shape[1] * FACTEUR]
    return 1.0 + 0.5 * np.sin(x / 37.0) * np.cos(y / 23.0)


def appels_des_tuiles(C, conservation, poids):
    """The whole calls of the widened tiles, cropped and put together, made apart from
    the driver: S from one whole simuler_cascade call of the fine grid, each widened
    tile's window times its weights, conserved as one call on its coarse cells."""
    x_max, y_max, dx = GD._grille_fine(C, D, FACTEUR, R_MAX)
    s = cascade.simuler(x_max, y_max, dx, dx, LOI, PARAMETRES, MOTIF, graine=GRAINE)
    f, m = FACTEUR, GD.marge_cellules(R_MAX, D)
    F = np.full((C.shape[0] * f, C.shape[1] * f), -1.0)
    for j0 in range(0, C.shape[0], TUILE):
        for i0 in range(0, C.shape[1], TUILE):
            a0, b0 = max(0, i0 - m), max(0, j0 - m)
            a1, b1 = min(C.shape[1], i0 + TUILE + m), min(C.shape[0], j0 + TUILE + m)
            F0 = np.asfortranarray(s.Qr[b0 * f:b1 * f, a0 * f:a1 * f])
            W = None
            if poids is not None:
                W = np.asfortranarray(poids[b0 * f:b1 * f, a0 * f:a1 * f])
                F0 = np.asfortranarray(F0 * W)
            _geant.conserver_tuile(np.asfortranarray(C[b0:b1, a0:a1]), D, f, R_MAX,
                                   GD.CONSERVATIONS.index(conservation), W, F0)
            y, x = (j0 - b0) * f, (i0 - a0) * f
            F[j0 * f:(j0 + TUILE) * f, i0 * f:(i0 + TUILE) * f] = F0[y:y + TUILE * f, x:x + TUILE * f]
    return F


def lancer_geant(chemin, C, conservation="cellule", poids=None, **options):
    """The store of C; the simulation's store in tiles of 80 fine cells, which the tiles
    of 128 fine cells and their margins cut across."""
    options.setdefault("tuile_simulation", 80)
    return GD.desagreger_geant(chemin, C, D, FACTEUR, LOI, PARAMETRES, MOTIF, graine=GRAINE,
                               conservation=conservation, poids=poids, r_max=R_MAX, tuile=TUILE,
                               **options)


@pytest.mark.parametrize("conservation, avec_poids", [("cellule", False), ("cellule", True),
                                                      ("lisse", True)])
def test_tuiles_egales_aux_appels_entiers_des_tuiles(tmp_path, conservation, avec_poids):
    C = grossier()
    poids = poids_fins(C) if avec_poids else None
    F = lancer_geant(tmp_path / "fin.zarr", C, conservation, poids).dask().compute()
    attendu = appels_des_tuiles(C, conservation, poids)
    assert F.tobytes() == attendu.tobytes()
    # Every block mean is its cell, a dry cell a zero block, a missing one NaN.
    blocs = F.reshape(64, FACTEUR, 64, FACTEUR).mean(axis=(1, 3))
    assert np.all(F.reshape(64, FACTEUR, 64, FACTEUR)[5, :, 7, :] == 0.0)
    assert np.all(np.isnan(F.reshape(64, FACTEUR, 64, FACTEUR)[20, :, 30, :]))
    if conservation == "cellule":
        assert np.nanmax(np.abs(blocs - C) / np.where(C > 0, C, 1.0)) < 1e-13
    # Nothing else is left beside the store.
    assert sorted(os.listdir(tmp_path)) == ["fin.zarr"]


def test_lisse_est_l_appel_entier_du_champ_sur_une_grappe(tmp_path):
    """'lisse' is local within one cell: the store made on two workers is the plug-in's
    whole call of the whole coarse field."""
    import distributed
    C = grossier()
    poids = poids_fins(C)
    with G.grappe_locale(2, taches_par_worker=1) as grappe, distributed.Client(grappe) as client:
        g = lancer_geant(tmp_path / "fin.zarr", C, "lisse", poids, client=client)
    entier, _ = desagreger_tableau(C, D, FACTEUR, LOI, PARAMETRES, MOTIF, graine=GRAINE,
                                   conservation="lisse", poids=poids, r_max=R_MAX)
    assert g.dask().compute().tobytes() == np.ascontiguousarray(entier).tobytes()
    # 'cellule' on the cluster: the bytes of the run in this process.
    with G.grappe_locale(2, taches_par_worker=1) as grappe, distributed.Client(grappe) as client:
        sur_grappe = lancer_geant(tmp_path / "c1.zarr", C, client=client).dask().compute()
    assert sur_grappe.tobytes() == lancer_geant(tmp_path / "c2.zarr", C).dask().compute().tobytes()


def test_lisse_grille_non_carree_et_tuiles_inegales(tmp_path):
    """x and y kept apart, D in domain units, a last tile shorter: law 3 squares on 40 x
    24 cells of side 2.5, tiles of 7, the bytes of the whole call."""
    C = np.random.default_rng(1).gamma(2.0, 1.0, (40, 24))
    options = dict(graine=11, conservation="lisse", r_max=7.0)
    g = GD.desagreger_geant(tmp_path / "fin.zarr", C, 2.5, 4, 3, [0.1, 0.5, 1.0], 1, tuile=7,
                            **options)
    entier, _ = desagreger_tableau(C, 2.5, 4, 3, [0.1, 0.5, 1.0], 1, **options)
    assert g.dask().compute().tobytes() == np.ascontiguousarray(entier).tobytes()
    assert np.array_equal(g.dataarray().x.values, (np.arange(96) + 0.5) * 2.5 / 4)


def test_interrompu_puis_repris_aux_memes_octets(tmp_path, monkeypatch):
    C = grossier()
    reference = contenu(lancer_geant(tmp_path / "ref.zarr", C).chemin)
    chemin = tmp_path / "fin.zarr"
    # Stopped in the simulation's tiles, then in the downscaled tiles.
    vrai_sim, vrai = G._tache_tuile, GD._tache_tuile
    faites = []

    def sim_coupee(*arguments, **options):
        if len(faites) == 3:
            raise KeyboardInterrupt
        faites.append(1)
        return vrai_sim(*arguments, **options)

    monkeypatch.setattr(G, "_tache_tuile", sim_coupee)
    with pytest.raises(KeyboardInterrupt):
        lancer_geant(chemin, C)
    monkeypatch.setattr(G, "_tache_tuile", vrai_sim)
    calculees = []

    def coupee(simulation, tuiles, t, *arguments):
        if len(calculees) == 5:
            raise KeyboardInterrupt
        calculees.append(t)
        return vrai(simulation, tuiles, t, *arguments)

    monkeypatch.setattr(GD, "_tache_tuile", coupee)
    with pytest.raises(KeyboardInterrupt):
        lancer_geant(chemin, C)
    assert not chemin.exists() and (tmp_path / "fin.zarr.partiel").is_dir()
    with pytest.raises(cascade.CascadeError, match="incomplet"):
        GD.ouvrir(tmp_path / "fin.zarr.partiel")
    calculees.clear()
    monkeypatch.setattr(GD, "_tache_tuile", lambda s, tuiles, t, *a: (calculees.append(t), vrai(s, tuiles, t, *a))[1])
    g = lancer_geant(chemin, C)
    assert len(calculees) == 16 - 5   # only the tiles not done
    assert contenu(g.chemin)[0] == reference[0]
    assert {k: v for k, v in contenu(g.chemin)[1].items() if k != "geant_empreintes"} == \
        {k: v for k, v in reference[1].items() if k != "geant_empreintes"}
    assert sorted(os.listdir(tmp_path)) == ["fin.zarr", "ref.zarr"]
    # A complete store of the same inputs is returned as it is; other inputs are refused.
    calculees.clear()
    lancer_geant(chemin, C)
    assert calculees == []
    with pytest.raises(cascade.CascadeError, match="remplacer"):
        lancer_geant(chemin, C, "lisse")


def test_lecteur_refuse_un_store_altere(tmp_path):
    g = lancer_geant(tmp_path / "fin.zarr", grossier())
    with pytest.raises(cascade.CascadeError, match="geant_desagregation.ouvrir"):
        G.ouvrir(g.chemin)     # not a giant simulation's store
    morceau = next((g.chemin / "F").glob("1.1"))
    octets = bytearray(morceau.read_bytes())
    octets[-1] ^= 1
    morceau.write_bytes(bytes(octets))
    F = GD.ouvrir(g.chemin).dask()
    F[:FACTEUR * TUILE, :FACTEUR * TUILE].compute()     # another tile reads
    with pytest.raises(cascade.CascadeError, match="tuile 1_1"):
        F.compute()


@pytest.mark.parametrize("changer, message", [
    (dict(conservation="globale"), "globale"),
    (dict(parametres_loi=None), "parametres_loi est requis"),
    (dict(C=np.ones((4, 4, 2))), "une seule date"),
    (dict(C=-np.ones((8, 8))), "positives ou nulles"),
    (dict(C=np.full((8, 8), np.inf)), "finies"),
    (dict(poids=np.ones((8, 8))), "poids doit etre"),
    (dict(poids=np.full((64, 64), -1.0)), "poids doivent etre finies"),
    (dict(r_max=0.1), "r_max doit etre"),
    (dict(parametres_loi=[0, -1, 1]), "sigma2 doit etre positif"),
    (dict(graine=-1), "graine doit etre"),
])
def test_entrees_refusees_avant_tout_ecrit(tmp_path, changer, message):
    entrees = dict(C=np.ones((8, 8)), parametres_loi=PARAMETRES, conservation="cellule",
                   poids=None, r_max=R_MAX, graine=GRAINE)
    entrees.update(changer)
    C = entrees.pop("C")
    with pytest.raises(cascade.CascadeError, match=message):
        GD.desagreger_geant(tmp_path / "fin.zarr", C, D, FACTEUR, LOI, entrees.pop("parametres_loi"),
                            MOTIF, **entrees)
    assert os.listdir(tmp_path) == []


def test_chemin_d_autrui_et_place_insuffisante(tmp_path, monkeypatch):
    C = grossier()
    autrui = tmp_path / "fin.zarr"
    autrui.mkdir()
    (autrui / "notes.txt").write_text("a moi")
    with pytest.raises(cascade.CascadeError, match="n'est pas un champ geant"):
        lancer_geant(autrui, C)
    assert os.listdir(autrui) == ["notes.txt"] and sorted(os.listdir(tmp_path)) == ["fin.zarr"]
    # The size is said, then the run refused, before anything is written.
    monkeypatch.setattr(G, "_libre", lambda dossier: (1000, 0, Path(dossier)))
    lignes = []
    with pytest.raises(cascade.CascadeError, match="forcer"):
        lancer_geant(tmp_path / "autre.zarr", C, annonce=lignes.append)
    assert len(lignes) == 1 and "512 x 512 fine cells, 16 tiles" in lignes[0]
    assert sorted(os.listdir(tmp_path)) == ["fin.zarr"]


def fichier_grossier(dossier, ny=64, nx=64):
    import xarray as xr
    C = grossier(ny, nx)
    v = xr.DataArray(C, dims=("lat", "lon"), coords={"lat": np.arange(ny) + 0.5,
                                                     "lon": np.arange(nx) + 0.5}, name="pr")
    v.to_dataset().to_netcdf(dossier / "grossier.nc")
    return C


COMMANDE = ["desagreger", "--geant", "--entree", "grossier.nc", "--variable", "pr",
            "--facteur", str(FACTEUR), "--parametres-loi", *map(str, PARAMETRES),
            "--graine", str(GRAINE), "--r-max", str(R_MAX), "--tuile", str(TUILE),
            "--sortie", "fin.zarr", "--sans-progression"]


def lancer(dossier, *autres):
    return subprocess.Popen([sys.executable, "-m", "cascade", *COMMANDE, *autres], cwd=dossier,
                            env=environnement_python(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)


def test_ligne_de_commande_interrompue_puis_reprise(tmp_path):
    """SIGINT to the command and its workers once tiles are done: one line, status 130,
    a store the same command finishes with the bytes of the API's run."""
    C = fichier_grossier(tmp_path, 128, 128)
    processus = lancer(tmp_path, "--dask", "local:2")
    faites = tmp_path / "fin.zarr.partiel" / "faites"
    while processus.poll() is None:
        if faites.is_dir() and len(os.listdir(faites)) >= 2:
            os.killpg(processus.pid, signal.SIGINT)
            break
        time.sleep(0.002)
    sortie, erreurs = processus.communicate(timeout=120)
    assert processus.returncode == 130, erreurs
    lignes = [l for l in erreurs.splitlines() if not l.startswith("desagreger: ")]
    assert lignes == ["erreur : interrompu : relancez la meme commande pour reprendre"]
    assert not (tmp_path / "fin.zarr").exists()
    processus = lancer(tmp_path)
    sortie, erreurs = processus.communicate(timeout=300)
    assert processus.returncode == 0, erreurs
    assert sortie.splitlines() == ["fin.zarr"]
    reference = lancer_geant(tmp_path / "ref.zarr", C).dask().compute()
    assert GD.ouvrir(tmp_path / "fin.zarr").dask().compute().tobytes() == reference.tobytes()
    assert not (tmp_path / "fin.zarr.simulation").exists()


@pytest.mark.parametrize("autres, message", [
    (["--membres", "2"], "un membre par store"),
    (["--conservation", "globale"], "globale"),
])
def test_ligne_de_commande_refus(tmp_path, autres, message):
    fichier_grossier(tmp_path, 8, 8)
    processus = lancer(tmp_path, *autres)
    _, erreurs = processus.communicate(timeout=120)
    assert processus.returncode in (1, 2)
    assert len(erreurs.splitlines()) == 1 and message in erreurs
    assert sorted(os.listdir(tmp_path)) == ["grossier.nc"]
