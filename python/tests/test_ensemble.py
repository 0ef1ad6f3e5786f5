"""Ensembles: statistics merged along a fixed tree, the same bytes in this process and
on a local cluster of two worker processes, files written by the workers."""
import numpy as np
import pytest

import cascade

from cascade import _hote, ensemble
from cascade.realisations import realiser, recette_simulation, recette_zoom

# Law 1: a Gaussian value carries over between calls, the case where a realisation
# could depend on what its worker ran before.
RECETTE = recette_simulation(0.5, 0.5, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 1)
GRAINES = range(100, 107)


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as grappe, \
            distributed.Client(grappe) as c:
        yield c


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


def test_statistiques_memes_octets_sur_un_ou_deux_processus(client):
    ici = ensemble.statistiques(RECETTE, GRAINES, (2, 3))
    ailleurs = ensemble.statistiques(RECETTE, GRAINES, (2, 3), client=client)
    assert sorted(ici) == ["moment_2", "moment_3", "moyenne", "nombre", "variance"]
    for cle in ici:
        assert np.asarray(ici[cle]).tobytes() == np.asarray(ailleurs[cle]).tobytes(), cle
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
