"""Giant fields made tile by tile (cascade.geant): the store holds the bytes of the whole
simulation with the same seed, its tiles' draws those of windows of it, and a zoom of a
frame of the store those of the zoom of the whole draws; past 2**31 nodes or
candidates, where no whole call exists, against windows and invariants."""
import os
import signal
import threading

import numpy as np
import pytest

import cascade
from cascade import geant as G
from cascade._plugins import silence

ELLIPSE = [0.5, 0.3, 0.7]
PROFIL = [1, 0.8, 0.5, 0.2, 0.0]
POLYGONE = [[0, -0.4], [0.4, 0], [0, 0.4], [-0.4, 0]]

# Laws and motifs, each with its own uneven tiles and blocks of the stream (a block of
# 1000 candidates cuts the whole call's blocks of 6656, one of 7000 straddles them).
CAS = [
    # type_loi, parametres_loi, motif, angle, forme, tuile, candidats par tache
    (1, [0, 0.1, 1], 2, 0, None, (37, 50), 7000),
    (1, [0.05, 0.2, 0.8], 8, 0, PROFIL, 64, 1000),
    (2, [0.5, 0, 1], 4, 1, None, (100, 31), None),
    (2, [0.3, 0, 1.2], 7, 1, ELLIPSE, (257, 193), 6656),
    (3, [0.6, 0, 1], 1, 0, None, 45, 20000),
    (3, [0, 0, 1], 5, 1, POLYGONE, (80, 70), 3000),
    # Law 4: two words per pulse, each block's law words from twice its first rank.
    (4, [1.5, 0.1, 1], 2, 0, None, (53, 41), 1000),
    (4, [1, 0.05, 1], 3, 0, None, 64, 7000),
]


def _entrees(type_loi, parametres, motif, angle, forme):
    return (2.0, 1.5, 1 / 64, 1 / 128, type_loi, parametres, motif, angle, forme)


@pytest.mark.parametrize("type_loi, parametres, motif, angle, forme, tuile, par_tache", CAS)
def test_store_egale_l_appel_entier(tmp_path, type_loi, parametres, motif, angle, forme, tuile,
                                    par_tache):
    e = _entrees(type_loi, parametres, motif, angle, forme)
    s = cascade.simuler(*e, graine=11)
    g = G.geant(tmp_path / "g.zarr", *e, graine=11, tuile=tuile, candidats_par_tache=par_tache)
    assert g.groupe["Qr"][:].tobytes() == s.Qr.tobytes()
    assert g.n_impulsions == s.tirages.shape[1]
    assert g.groupe["zones"][:].tobytes() == s.zones.tobytes()
    # Every tile's draws are those of the window of its nodes.
    assert g.verifier() == []
    # Each pulse is in the tiles it reaches: all of them together are the whole matrix.
    tous, rangs = g.tirages_des_tuiles(range(g.tuiles_x * g.tuiles_y))
    assert tous.tobytes("F") == s.tirages.tobytes("F")
    assert rangs.tolist() == list(range(g.n_impulsions))
    # A zoom of a frame reads the tiles under it and gives the whole zoom's bytes.
    cadre = [0.55, 0.4, 0.3, 0.25]
    with silence():
        z = cascade.zoomer(cadre, 1 / 512, 1 / 256, 1 / 64, s.tirages, s.zones, graine=3)
        zg = g.zoomer(cadre, 1 / 512, 1 / 256, graine=3)
    assert [a.tobytes() for a in zg] == [a.tobytes() for a in z]
    # The store opens lazily, chunked by tile.
    ds = g.dataset()
    assert ds.Qr.data.chunksize == (g.cote_y, g.cote_x)
    assert ds.Qr[5:9, 7:30].values.tobytes() == s.Qr[5:9, 7:30].tobytes()
    assert ds.x.values.tobytes() == s.x.tobytes() and ds.y.values.tobytes() == s.y.tobytes()
    assert ds.attrs["seed"] == 11 and ds.attrs["version"] == cascade.__version__
    assert g.dask()[100:140, 50:60].compute().tobytes() == s.Qr[100:140, 50:60].tobytes()


def test_zoom_ne_lit_que_les_tuiles_sous_le_cadre(tmp_path):
    e = _entrees(1, [0, 0.1, 1], 2, 0, None)
    g = G.geant(tmp_path / "g.zarr", *e, graine=5, tuile=32)
    lues = []
    origine = g.tirages_des_tuiles

    def espion(tuiles):
        lues.extend(tuiles)
        return origine(tuiles)
    g.tirages_des_tuiles = espion
    with silence():
        g.zoomer([1.0, 0.5, 0.1, 0.1], 1 / 512, 1 / 256, graine=1)
    # The frame's nodes widened by two: columns 126..143, rows 62..79 of tiles of 32.
    colonnes, lignes = {t % g.tuiles_x for t in lues}, {t // g.tuiles_x for t in lues}
    assert colonnes == {3, 4} and lignes == {1, 2}


def test_rien_d_autre_n_est_remplace(tmp_path, monkeypatch):
    # What is not geant's is never removed: a folder of the user's at the store's path or
    # as the scratch folder, a file added inside a store, a symbolic link, a path inside a
    # store; another store of geant's is replaced only when asked.
    e = (1.0, 1.0, 0.05, 1 / 64, 1, [0, 0.1, 1], 2, 0)
    donnees = tmp_path / "donnees"
    donnees.mkdir()
    (donnees / "precieux.txt").write_text("a garder")
    with pytest.raises(cascade.CascadeError, match="n'est pas un champ geant"):
        G.geant(donnees, *e, graine=1)
    chemin = tmp_path / "g.zarr"
    G.geant(chemin, *e, graine=1, routage=donnees)
    with pytest.raises(cascade.CascadeError, match="d'autres entrees : remplacer=True"):
        G.geant(chemin, *e, graine=2)
    assert G.ouvrir(chemin).graine == 1
    g = G.geant(chemin, *e, graine=2, routage=donnees, remplacer=True)
    assert g.graine == 2 and [p.name for p in donnees.iterdir()] == ["precieux.txt"]
    assert (donnees / "precieux.txt").read_text() == "a garder"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["donnees", "g.zarr"]
    # A file of the user's inside the store: the store is not replaced.
    (chemin / "notes.txt").write_text("mes notes")
    with pytest.raises(cascade.CascadeError, match="notes.txt, qui n'est pas de cascade"):
        G.geant(chemin, *e, graine=3, remplacer=True)
    assert (chemin / "notes.txt").read_text() == "mes notes" and G.ouvrir(chemin).graine == 2
    (chemin / "notes.txt").unlink()
    lien = tmp_path / "lien.zarr"
    lien.symlink_to(chemin)
    with pytest.raises(cascade.CascadeError, match="est un lien symbolique"):
        G.geant(lien, *e, graine=3, remplacer=True)
    with pytest.raises(cascade.CascadeError, match="est dans le store Zarr"):
        G.geant(chemin / "sous.zarr", *e, graine=3)
    # Run from inside the store: the same inputs find it complete, others are refused.
    monkeypatch.chdir(chemin)
    assert G.geant(".", *e, graine=2).chemin.resolve() == chemin
    with pytest.raises(cascade.CascadeError, match="d'autres entrees"):
        G.geant(".", *e, graine=3)
    monkeypatch.chdir(tmp_path)
    assert G.ouvrir(chemin).verifier([0]) == []


@pytest.mark.parametrize("appel, message", [
    (dict(graine=-1), "graine doit etre un entier de 0 a 4294967295 !"),
    (dict(graine=1.5), "graine doit etre un entier de 0 a 4294967295 !"),
    (dict(graine=True), "graine doit etre un entier de 0 a 4294967295 !"),
    (dict(tuile=0), "tuile doit etre un entier (ou deux : colonnes, lignes) de 1 a 2147483647 !"),
    (dict(tuile=(3, 4, 5)), "tuile doit etre un entier (ou deux : colonnes, lignes) de 1 a 2147483647 !"),
    (dict(candidats_par_tache=0), "candidats_par_tache doit etre un entier strictement positif !"),
    (dict(r_min=1.0), "r_min doit etre strictement inferieur a 1 !"),
    (dict(motif=7), "Il faut neuf arguments en entree !"),
    (dict(r_min=1e-9), "Le nombre de points a tirer est trop grand : il doit rester sous 9007199254740992 !"),
])
def test_refus(tmp_path, appel, message):
    entrees = dict(x_max=1.0, y_max=1.0, r_min=0.05, dx=1 / 64, type_loi=1,
                   parametres_loi=[0, 0.1, 1], motif=2, angle=0)
    options = dict(graine=3, tuile=16)
    for cle in list(appel):
        (entrees if cle in entrees else options)[cle] = appel[cle]
    chemin = tmp_path / "g.zarr"
    with pytest.raises(cascade.CascadeError) as e:
        G.geant(chemin, **entrees, **options)
    assert e.value.message == message and e.value.identifiant == "cascade:geant"
    assert not chemin.exists()


def test_au_dela_de_2_31_noeuds_les_tuiles_egalent_les_fenetres(tmp_path):
    # 46341 x 46341 nodes: no single call makes this field. Its first and last tiles,
    # computed from the routed pulses, are the windows of the same nodes.
    cote = 46341
    e = ((cote - 1) / 1024, (cote - 1) / 1024, 0.25, 1 / 1024, 2, [0.5, 0, 1], 2, 0)
    plan = G.plan(*e, tuile=4096)
    assert plan.nx * plan.ny > 2**31
    with pytest.raises(cascade.CascadeError, match="trop de noeuds"):
        cascade.simuler(*e, graine=9)
    dernier = plan.n_tuiles - 1
    r = G.essai_a_blanc(*e, graine=9, tuile=4096, routage=tmp_path / "r", tuiles=[0, dernier])
    assert list((tmp_path / "r").iterdir()) == []
    for t in (0, dernier):
        i0, j0, nx, ny = plan.fenetre(t)
        w = cascade.fenetre([i0 + 1, j0 + 1, nx, ny], *e, graine=9)
        Qr, tirages, zones = r["tuiles"][t]
        assert Qr.tobytes("F") == np.asfortranarray(w.Qr).tobytes("F")
        assert tirages.tobytes("F") == w.tirages.tobytes("F") and tirages.shape[1] > 0
        assert zones.tobytes() == w.zones.tobytes()


def test_au_dela_de_2_31_candidats(tmp_path):
    # About 2.3e9 candidates around a small domain, few of them kept: no whole call or
    # window can be made, so the invariants speak. The kept pulses are ranked 0..n-1
    # across the tiles, and another cut of the stream gives the same bytes.
    e = (0.01, 0.01, 1 / 60000, 0.01 / 64, 3, [0.6, 0, 1], 2, 0)
    plan = G.plan(*e, tuile=24)
    assert plan.n_candidats > 2**31
    g1 = G.geant(tmp_path / "a.zarr", *e, graine=4, tuile=24)
    g2 = G.geant(tmp_path / "b.zarr", *e, graine=4, tuile=(65, 30),
                 candidats_par_tache=(1 << 30) + 12345)
    assert g1.groupe["Qr"][:].tobytes() == g2.groupe["Qr"][:].tobytes()
    t1, r1 = g1.tirages_des_tuiles(range(g1.tuiles_x * g1.tuiles_y))
    t2, r2 = g2.tirages_des_tuiles(range(g2.tuiles_x * g2.tuiles_y))
    assert t1.tobytes() == t2.tobytes() and r1.tolist() == list(range(g1.n_impulsions))
    assert g1.n_impulsions > 1000


def test_grappe_avec_un_worker_tue_donne_les_memes_octets(tmp_path):
    import distributed
    e = (8.0, 8.0, 1 / 256, 1 / 1024, 1, [0, 0.1, 1], 2, 0)  # 8193 x 8193 nodes
    s = cascade.simuler(*e, graine=2027)
    with G.grappe_locale(2, taches_par_worker=2, memoire="3GB") as grappe, \
            distributed.Client(grappe) as client:
        pids = list(client.run(os.getpid).values())
        finies = [0]
        tue = threading.Event()

        def progression():
            finies[0] += 1
            if finies[0] == 20 and not tue.is_set():
                tue.set()
                os.kill(pids[0], signal.SIGKILL)
        g = G.geant(tmp_path / "g.zarr", *e, graine=2027, tuile=(1000, 1100), client=client,
                    progression=progression, candidats_par_tache=1 << 19)
        assert tue.is_set()
        assert pids[0] not in client.run(os.getpid).values()
    Q = g.groupe["Qr"]
    for j in range(0, 8193, 2048):
        assert Q[j:j + 2048].tobytes() == s.Qr[j:j + 2048].tobytes()
    assert g.verifier(G.tuiles_a_verifier(g, 6, 1)) == []


@pytest.mark.parametrize("variable, valeur", [
    ("CASCADE_SIMD", "rapide"), ("CASCADE_THREADS", "zero"), ("CASCADE_THREADS", "100000"),
    ("CASCADE_CHEMIN", "tordu")])
def test_reglages_lus_comme_par_les_plugins(tmp_path, monkeypatch, variable, valeur):
    # The passes read the thread and vector settings through the plug-ins' own reader:
    # the same warnings, once per field, with the same identifier, and the same draws.
    import warnings
    e = (1.0, 1.0, 0.05, 1 / 64, 1, [0, 0.1, 1], 2, 0)
    attendu = G.essai_a_blanc(*e, graine=3, routage=tmp_path)
    monkeypatch.setenv(variable, valeur)
    with warnings.catch_warnings(record=True) as vus:
        warnings.simplefilter("always")
        cascade.simuler_cascade(*e, graine=3)
        obtenu = G.essai_a_blanc(*e, graine=3, routage=tmp_path)
    textes = [(str(v.message), v.message.identifiant) for v in vus
              if isinstance(v.message, cascade.CascadeWarning)]
    plugin = [t for t, _ in textes if t.startswith("simuler_cascade: ")]
    passes = [(t, i) for t, i in textes if t.startswith("geant: ")]
    assert len(plugin) == 1
    assert passes == [("geant: " + plugin[0][len("simuler_cascade: "):], "cascade:fils")]
    assert obtenu["n_impulsions"] == attendu["n_impulsions"]
    assert obtenu["n_routees"] == attendu["n_routees"]
