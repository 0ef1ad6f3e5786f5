"""cascade.page_analyse: the ensemble slope and its jackknife error on moment tables whose
answer is exact, and the template's filling, with the branches of the text that the
committed page does not show (the page itself is regenerated and checked by
verifier_page_analyse.py)."""
import numpy as np
import pytest

from cascade import page_analyse


def test_pente_et_jackknife_de_lois_de_puissance():
    # M_m(q, l) = c_m l^-K(q): every realisation and every subset of them has the slope K.
    l = 2.0 ** np.arange(11) / 1024
    K = np.array([-0.02, 0.0, 0.15, 0.6])
    c = np.array([0.5, 1.0, 2.0, 3.5, 0.8])
    tables = [cm * l[None, :] ** -K[:, None] for cm in c]
    plage = page_analyse._plage((4, 32), 1 / 1024)
    estime, erreur = page_analyse._estimation_ensemble(tables, l, plage)
    np.testing.assert_allclose(estime, K, rtol=0, atol=1e-12)
    np.testing.assert_allclose(erreur, 0.0, rtol=0, atol=1e-12)


def test_jackknife_d_une_realisation_qui_porte_le_moment():
    # One realisation with a steeper slope: the jackknife error is that of the slope of
    # the mean moments with each realisation left out in turn.
    l = 2.0 ** np.arange(11) / 1024
    tables = [np.array([l ** -0.1]) for _ in range(3)] + [np.array([5 * l ** -0.4])]
    plage = page_analyse._plage((4, 32), 1 / 1024)
    estime, erreur = page_analyse._estimation_ensemble(tables, l, plage)
    garde = (l >= plage[0]) & (l <= plage[1])
    x = np.log(1 / l[garde])

    def pente(moments):
        return np.polyfit(x, np.log(moments[garde]), 1)[0]

    T = np.array([t[0] for t in tables])
    sans = np.array([pente(np.delete(T, i, axis=0).mean(axis=0)) for i in range(4)])
    assert estime[0] == pytest.approx(pente(T.mean(axis=0)), abs=1e-12)
    assert erreur[0] == pytest.approx(np.sqrt(3 / 4 * ((sans - sans.mean()) ** 2).sum()), abs=1e-12)
    assert erreur[0] > 0.01


def test_remplir_exige_chaque_place_et_rien_d_autre():
    # A placeholder left out or one the block does not hold is an error, not a page with
    # "{{...}}" in it or a value silently dropped; numbers with a fraction are formatted
    # by the caller.
    bloc = "petits_tous_dedans"
    assert page_analyse.remplir(bloc, n=50) == \
        "On 50 fields every law 1 case lies within its tolerance too."
    for valeurs in ({}, {"n": 50, "N": 200}):
        with pytest.raises(ValueError, match="le bloc petits_tous_dedans du modele attend"):
            page_analyse.remplir(bloc, **valeurs)
    with pytest.raises(TypeError, match="doit etre un texte ou un entier"):
        page_analyse.remplir(bloc, n=50.0)


def test_une_place_seule_et_vide_part_avec_sa_ligne_blanche():
    avec = page_analyse.remplir("avertissements_ajustements", liste="- a\n- b")
    assert avec == "Warnings of the fits:\n\n- a\n- b"
    assert page_analyse.remplir("avertissements_ajustements", liste="") == "Warnings of the fits:"


def _validation(K_theorie, K_estime, erreur, tolerance, qs=4.0):
    q = np.array([0.0, 1.0, 2.0])
    cas = page_analyse.CAS[0]
    return page_analyse.Validation(cas, 50, q, np.array(K_theorie), np.array(K_estime),
                                   np.array(erreur), np.zeros(3), np.array(tolerance),
                                   7.0, qs, q <= qs)


@pytest.mark.parametrize("petite_K, grande_erreur, debut", [
    # Within everywhere on 50 fields.
    (0.1, 0.02, "On 50 fields every law 1 case lies within its tolerance too."),
    # Missed below the theory on 50, within on 200 with a larger error: the explanation.
    (0.05, 0.02, "Each missed estimate on 50 fields lies below the theory"),
    # Missed above the theory: a fault to be found.
    (0.2, 0.02, "The misses on 50 fields are not all below the theory, or not all within "
                "their tolerance on 200 fields"),
    # Missed below, but the larger ensemble's error is not larger: a fault too.
    (0.05, 0.001, "The misses on 50 fields are not all below the theory"),
])
def test_conclusions_des_petits_ensembles(petite_K, grande_erreur, debut):
    petite = _validation([0, 0, 0.1], [0, 0, petite_K], [0, 0, 0.01], [0, 0, 0.03])
    grande = _validation([0, 0, 0.1], [0, 0, 0.099], [0, 0, grande_erreur], [0, 0, 0.03])
    texte = page_analyse._petits_ensembles([petite], [grande])
    assert texte.startswith("### Law 1 on 50 fields\n\nThe same rule on the first 50 fields")
    assert texte.split("\n\n")[-1].startswith(debut)
    rangee = next(l for l in texte.split("\n") if l.startswith("| disc |"))
    assert ("q = 2: " in rangee) == (petite_K != 0.1)
    assert page_analyse._petits_ensembles([], [grande]) == ""


def test_recuperation_signale_les_parametres_hors_et_les_avertissements():
    # Every set fitted exactly, but law 1's disc sigma2 off by ten errors on three
    # ensembles of four, and one warning on the second ensemble of law 2's disc.
    n = page_analyse.N_ENSEMBLES_AJUSTES
    lignes = []
    for k, (nom, _, vrais, _, _) in enumerate(page_analyse.RECUPERATION):
        ajustements = []
        for e in range(n):
            graine = page_analyse.GRAINE_AJUSTEMENT + 100 * (n * k + e)
            ajustes = list(vrais)
            if k == 0 and e < 3:
                ajustes[1] = vrais[1] + 0.5
            textes = ["ajuster_cascade: trop proche d'une borne"] if (k, e) == (3, 1) else []
            ajustements.append((graine, np.array(ajustes), np.array([0.05, 0.05, 0.05]), textes))
        lignes.append(ajustements)
    v = page_analyse._valeurs_recuperation(lignes)
    assert v["dedans"] == v["total"] - 3 and v["total"] == 16 * n
    assert v["hors_la_plupart"] == ("Outside on most ensembles: law 1, disc, sigma2 (1 of 4, "
                                    "fitted 0.7, 0.7, 0.7, 0.2 for 0.2).")
    assert v["avertissements_ajustements"] == (
        "Warnings of the fits:\n\n- law 2, disc, seeds from 8300: "
        "ajuster_cascade: trop proche d'une borne")
    assert v["entetes_ensembles"] == " | ".join(f"ensemble {e}" for e in range(1, n + 1))


def test_le_modele_de_terrain_absent_est_dit(tmp_path, monkeypatch):
    # Without the sample elevation model the section says which package to install and
    # draws no figure, so that the page differs from the committed one and its check fails.
    absent = tmp_path / "absent.npz"
    monkeypatch.setattr(page_analyse, "CHEMIN_TERRAIN", absent)
    texte = page_analyse._valeurs_terrain(tmp_path)["terrain"]
    assert f"`{absent}`, is not on this machine" in texte
    assert "install the Debian package python-matplotlib-data" in texte
    assert not (tmp_path / "analyse" / "terrain.png").exists()
