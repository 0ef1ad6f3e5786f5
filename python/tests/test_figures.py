"""cascade.figures: the four panels of an analysis hold the estimates and the theory
they are given, a PNG file is written, and inconsistent inputs are refused."""
import numpy as np
import pytest

import cascade
from cascade import figures

ORDRES = [0.5, 1, 2, 3]
SIMULATION = dict(x_max=1, y_max=1, r_min=1 / 64, dx=1 / 64, type_loi=1,
                  parametres_loi=[0, 0.2, 1], motif=2)


@pytest.fixture(scope="module")
def analyse():
    s = cascade.simuler(**SIMULATION, graine=42)
    return cascade.analyser(s.Qr, dx=1 / 64, ordres=ORDRES)


def pente(ligne):
    x, y = (np.asarray(v, dtype=float) for v in ligne.get_data())
    return np.log(y[-1] / y[0]) / np.log(x[-1] / x[0])


def test_panneaux(analyse, tmp_path):
    t = cascade.theorie(**SIMULATION, q=np.linspace(0, 3, 7))
    chemin = tmp_path / "analyse.png"
    fig = figures.tracer_analyse(analyse, ORDRES, theorie=t, ordres_theorie=np.linspace(0, 3, 7),
                                 chemin=str(chemin))
    moments, k_q, spectre, lois = fig.axes
    assert len(fig.axes) == 4
    droites = [l for l in moments.get_lines() if l.get_linestyle() == "-"]
    np.testing.assert_allclose([pente(l) for l in droites], -analyse.K, rtol=0, atol=1e-12)
    assert moments.get_xscale() == moments.get_yscale() == "log"
    theorie, = k_q.get_lines()[-1:]
    np.testing.assert_array_equal(theorie.get_ydata(), t.K)
    np.testing.assert_array_equal(theorie.get_xdata(), np.linspace(0, 3, 7))
    points = k_q.containers[0].lines[0]
    np.testing.assert_array_equal(points.get_ydata(), analyse.K)
    ajuste, predite = spectre.get_lines()[1:]
    assert pente(ajuste) == pytest.approx(-analyse.beta, abs=1e-12)
    assert pente(predite) == pytest.approx(-analyse.beta_theorique, abs=1e-12)
    assert len(lois.get_lines()) == analyse.echelles.size and lois.get_yscale() == "log"
    from matplotlib.image import imread
    assert imread(chemin).shape[:2] == (600, 800)


def test_ordres_par_defaut_sans_theorie(analyse):
    a = cascade.analyser(np.asarray(cascade.simuler(**SIMULATION, graine=7).Qr), dx=1 / 64)
    fig = figures.tracer_analyse(a)
    assert len(fig.axes) == 4
    assert "theory" not in [l.get_label() for l in fig.axes[1].get_lines()]
    t = cascade.theorie(**SIMULATION, q=ORDRES)
    fig = figures.tracer_analyse(analyse, ORDRES, theorie=t.K)    # the analysis' orders
    np.testing.assert_array_equal(fig.axes[1].get_lines()[-1].get_xdata(), ORDRES)


@pytest.mark.parametrize("arguments, message", [
    (dict(ordres=[1, 2]), "one order per value of the analysis' K"),
    (dict(ordres=ORDRES, theorie=[0.1, 0.2, 0.3]), "give the orders of the theory's K"),
    (dict(ordres=ORDRES, theorie=[0.1, 0.2], ordres_theorie=[1]), "one order per value"),
    (dict(ordres=ORDRES, theorie=np.zeros((2, 4))), "a single zone"),
])
def test_refus(analyse, arguments, message):
    with pytest.raises(ValueError, match=message):
        figures.tracer_analyse(analyse, **arguments)
