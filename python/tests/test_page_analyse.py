"""cascade.page_analyse: the ensemble slope and its jackknife error on moment tables whose
answer is exact (the page itself is regenerated and checked by verifier_page_analyse.py)."""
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
