"""Ensembles: statistics merged along a fixed tree, the same bytes in this process and
on a local cluster of two worker processes whatever the blocks of seeds, each worker's
plug-in loaded once, files written by the workers."""
import numpy as np
import pytest

import cascade

from cascade import _hote, ensemble
from cascade._plugins import silence
from cascade.realisations import realiser, recette_simulation, recette_zoom

# Law 1: a Gaussian value carries over between calls, the case where a realisation
# could depend on what its worker ran before.
RECETTE = recette_simulation(0.5, 0.5, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 1)
GRAINES = range(100, 107)


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    with ensemble.grappe_locale(2, fils=3) as grappe, distributed.Client(grappe) as c:
        yield c


def _fusion_ecrite(a, b):
    """The merge as its docstring writes it, on whole arrays."""
    nombre = a.nombre + b.nombre
    ecart = b.moyenne - a.moyenne
    moyenne = a.moyenne + ecart * (b.nombre / nombre)
    m2 = a.m2 + b.m2 + ecart * ecart * (a.nombre * b.nombre / nombre)
    return ensemble.Statistiques(nombre, moyenne, m2, a.ordres,
                                 tuple(sa + sb for sa, sb in zip(a.sommes, b.sommes)))


@pytest.mark.parametrize("ordre", ["F", "C"])
def test_fusions_par_tranches_egalent_la_formule_au_bit(monkeypatch, ordre):
    # Slices of 7 elements over 5 x 9 fields: several slices and a shorter last one.
    monkeypatch.setattr(ensemble, "TRANCHE", 7)
    rng = np.random.default_rng(3)
    champs = [np.asarray(rng.lognormal(size=(5, 9)), order=ordre) for _ in range(11)]

    def feuille(c, m2):
        return ensemble.Statistiques(1, c.copy(order=ordre), m2, (2.0, 0.5),
                                     (c ** 2.0, c ** 0.5))
    ecrite = ensemble.reduire_en_arbre([feuille(c, np.zeros_like(c)) for c in champs],
                                       _fusion_ecrite)
    copie = ensemble.reduire_en_arbre([feuille(c, np.zeros_like(c)) for c in champs],
                                      ensemble.fusionner)
    en_place = ensemble.reduire_en_flux([feuille(c, None) for c in champs],
                                        ensemble._fusionner_en_place)
    for s in (copie, en_place):
        assert s.nombre == 11
        attendus = (ecrite.moyenne, ecrite.m2, *ecrite.sommes)
        for x, y in zip((s.moyenne, s.m2, *s.sommes), attendus):
            assert x.tobytes(order="A") == y.tobytes(order="A")
    # fusionner leaves its operands as they were.
    a, b = feuille(champs[0], np.zeros_like(champs[0])), feuille(champs[1], None)
    avant = [x.tobytes() for x in (a.moyenne, b.moyenne, *a.sommes, *b.sommes)]
    ensemble.fusionner(a, b)
    assert [x.tobytes() for x in (a.moyenne, b.moyenne, *a.sommes, *b.sommes)] == avant


@pytest.mark.parametrize("ordre", ["F", "C"])
def test_tranches_recollees_donnent_la_grille(ordre):
    # Slices of a 3 x 7 grid, merged apart and summarised apart, glued back: the bytes
    # and the layout of the whole grid's, each node in one slice.
    rng = np.random.default_rng(5)
    champs = [np.asarray(rng.lognormal(size=(3, 7)), order=ordre) for _ in range(3)]
    feuilles = [ensemble.statistiques_d_une_realisation(RECETTE, 0, (2,))._replace(
        moyenne=c, m2=np.zeros_like(c), sommes=(c ** 2,)) for c in champs]
    entiere = ensemble.resume(ensemble.reduire_en_arbre(feuilles, ensemble.fusionner))
    disposition = ensemble._disposition(feuilles[0])
    assert disposition[0] == (1 if ordre == "F" else 0)
    for nombre in (1, 2, 3, 9):  # 9 slices of 3 or 7: some empty
        resumes = [ensemble.resume(ensemble.reduire_en_arbre(
            [ensemble.tranche_de(f, k, nombre) for f in feuilles], ensemble.fusionner))
            for k in range(nombre)]
        recollee = ensemble.recoller(resumes, disposition)
        assert recollee.keys() == entiere.keys() and recollee["nombre"] == 3
        for cle in ("moyenne", "variance", "moment_2"):
            assert recollee[cle].tobytes(order="A") == entiere[cle].tobytes(order="A"), cle
            assert recollee[cle].flags[f"{ordre}_CONTIGUOUS"]


def test_reduction_en_flux_et_par_blocs_suit_l_arbre():
    def f(x, y):
        return f"({x}{y})"
    for n in range(1, 40):
        elements = [f"{k}," for k in range(n)]
        arbre = ensemble.reduire_en_arbre(elements, f)
        assert ensemble.reduire_en_flux(elements, f) == arbre, n
        for taille in (1, 2, 4, 8, 16, 64):
            blocs = [ensemble.reduire_en_flux(elements[k:k + taille], f)
                     for k in range(0, n, taille)]
            assert ensemble.reduire_en_arbre(blocs, f) == arbre, (n, taille)
    with pytest.raises(ValueError):
        ensemble.reduire_en_flux([], f)


@pytest.mark.parametrize("nombre, taches, attendu", [(64, 8, 8), (64, 4, 16), (7, 8, 1),
                                                      (9, 2, 4), (1, 1, 1), (100, 3, 32)])
def test_taille_de_bloc(nombre, taches, attendu):
    assert ensemble.taille_de_bloc(nombre, taches) == attendu


def test_fusion_en_arbre_egale_les_statistiques_directes():
    rng = np.random.default_rng(0)
    champs = [rng.lognormal(size=(3, 4)) for _ in range(5)]
    parts = [ensemble.Statistiques(1, c, np.zeros_like(c), (2.0, 0.5), (c ** 2.0, c ** 0.5))
             for c in champs]
    r = ensemble.resume(ensemble.reduire_en_arbre(parts, ensemble.fusionner))
    pile = np.stack(champs)
    assert r["nombre"] == 5
    np.testing.assert_allclose(r["moyenne"], pile.mean(axis=0), rtol=1e-14)
    np.testing.assert_allclose(r["variance"], pile.var(axis=0, ddof=1), rtol=1e-12)
    np.testing.assert_allclose(r["moment_2"], (pile ** 2).mean(axis=0), rtol=1e-14)
    np.testing.assert_allclose(r["moment_0.5"], (pile ** 0.5).mean(axis=0), rtol=1e-14)
    assert ensemble.reduire_en_arbre(["a", "b", "c"], lambda x, y: f"({x}{y})") == "((ab)c)"


def test_une_realisation_ne_depend_que_de_sa_graine():
    # Each realisation runs in the plug-in already loaded, with the bytes that a
    # freshly loaded plug-in gives for its seed.
    _hote.decharger("simuler_cascade")
    seule = realiser(RECETTE, 104)
    charges = _hote.chargements()["simuler_cascade"]
    for appels_entre in (0, 1):
        # A call with an odd number of Gaussian draws leaves the carried value in the
        # other state: one of the two realisations starts from each state.
        for _ in range(appels_entre):
            cascade.simuler_cascade(0.2, 0.2, 0.3, 0.1, 1, [0, 0.1, 1], 2, 0, graine=6)
        apres = realiser(RECETTE, 104)
        assert all(a.tobytes() == b.tobytes() for a, b in zip(seule, apres))
    assert _hote.chargements()["simuler_cascade"] == charges


def test_realisation_suivante_faite_pendant_la_fusion(capsys):
    # The next realisation is made on another thread while the current one is merged:
    # the same bytes as one after the other, the zoom's line dropped on that thread too
    # (by silencieux, or by the caller's silence()).
    _, T, Z, _, _ = realiser(RECETTE, 7)
    zoom = recette_zoom([0.1, 0.1, 0.25, 0.25], 1 / 64, 0.02, 0.05, T, Z)
    capsys.readouterr()
    for recette in (RECETTE, zoom):
        avance = ensemble.statistiques(recette, GRAINES, (2,), silencieux=True)
        with silence():
            serie = ensemble.statistiques(recette, GRAINES, (2,), en_avance=False)
            ensemble.statistiques(recette, GRAINES[:2], (2,))
        assert {c: np.asarray(v).tobytes() for c, v in avance.items()} == \
            {c: np.asarray(v).tobytes() for c, v in serie.items()}
    assert capsys.readouterr().out == ""
    ensemble.statistiques(zoom, [1, 2], (2,))
    assert capsys.readouterr().out.count("nombre de points tires") == 2


def test_statistiques_memes_octets_sur_un_ou_deux_processus(client):
    ici = ensemble.statistiques(RECETTE, GRAINES, (2, 3))
    assert sorted(ici) == ["moment_2", "moment_3", "moyenne", "nombre", "variance"]
    vus = []
    # The workers with and without making the next realisation during a merge.
    for taille_bloc, en_avance in ((None, None), (1, False), (2, True), (4, True), (8, None)):
        ailleurs = ensemble.statistiques(RECETTE, GRAINES, (2, 3), client=client,
                                         taille_bloc=taille_bloc, en_avance=en_avance,
                                         progression=lambda: vus.append(taille_bloc))
        for cle in ici:
            assert np.asarray(ici[cle]).tobytes() == np.asarray(ailleurs[cle]).tobytes(), \
                (cle, taille_bloc)
    assert len(vus) == 5 * len(GRAINES)
    champs = np.stack([realiser(RECETTE, g)[0] for g in GRAINES])
    np.testing.assert_allclose(ici["moyenne"], champs.mean(axis=0), rtol=1e-13)
    assert ici["variance"].max() > 0


def test_fichiers_ecrits_par_les_workers(client, tmp_path):
    _, T, Z, _, _ = realiser(RECETTE, 7)
    zoom = recette_zoom([0.1, 0.1, 0.25, 0.25], 1 / 64, 0.02, 0.05, T, Z)
    chemins = ensemble.fichiers(zoom, [1, 2, 3], tmp_path, "zoom", client=client, png=True)
    assert [[p.rsplit("/", 1)[1] for p in liste] for liste in chemins] == [
        [f"zoom_{g}_Qr.npy", f"zoom_{g}_T.npy", f"zoom_{g}_Z.npy", f"zoom_{g}.png"] for g in (1, 2, 3)]
    for g in (1, 2, 3):
        Qr, T2, Z2, _, _ = realiser(zoom, g)
        assert np.load(tmp_path / f"zoom_{g}_Qr.npy").tobytes() == Qr.tobytes()
        assert np.load(tmp_path / f"zoom_{g}_T.npy").tobytes() == T2.tobytes()


def _fautes_d_une_reallocation():
    """The page faults of this thread filling 8 MB again once the same size was filled
    and freed (the worker's other threads fault on their own meanwhile, more so on a
    loaded machine: they are not counted)."""
    import resource
    np.ones(1 << 20)
    avant = resource.getrusage(resource.RUSAGE_THREAD).ru_minflt
    np.ones(1 << 20)
    return resource.getrusage(resource.RUSAGE_THREAD).ru_minflt - avant


def test_workers_gardent_leur_plugin_et_leurs_fils(client):
    # Each worker imports cascade once and keeps its loaded plug-in for every task;
    # its plug-ins run on the threads its cluster was given, and its allocator was set
    # before it started.
    ensemble.statistiques(RECETTE, GRAINES, (2,), client=client, taille_bloc=1)
    ensemble.statistiques(RECETTE, GRAINES, (2,), client=client, taille_bloc=2)
    import os
    etats = client.run(lambda: (__import__("cascade")._hote.chargements(),
                                os.environ.get("CASCADE_THREADS"), _fautes_d_une_reallocation()))
    assert len(etats) == 2
    for chargements, fils, fautes in etats.values():
        assert chargements.get("simuler_cascade") == 1 and fils == "3"
        assert fautes < 256, fautes  # 2048 pages of fresh memory under Dask's default


@pytest.mark.parametrize("taille_bloc", [3, 0, 2.0])
def test_taille_bloc_hors_des_puissances_de_deux_refusee(client, taille_bloc):
    with pytest.raises(ValueError, match="taille_bloc doit etre une puissance de deux !"):
        ensemble.statistiques(RECETTE, GRAINES, client=client, taille_bloc=taille_bloc)
