"""Figures of the scaling analysis of a field, drawn with matplotlib.

    a = cascade.analyser(s.Qr, dx=1/256, ordres=q)
    t = cascade.theorie(1, 1, 1/256, 1/256, 1, [0, 0.2, 1], motif=2, q=q)
    fig = cascade.figures.tracer_analyse(a, ordres=q, theorie=t, chemin="analyse.png")

The figure is a matplotlib Figure on the Agg canvas: it needs no display and leaves
pyplot's state alone (a notebook shows it as it shows any Figure).
"""
from typing import Optional, Sequence, Union

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from .fonctions import _ORDRES, Analyse, Theorie

__all__ = ["tracer_analyse", "ORDRES_ANALYSE"]

#: The orders analyser_champ takes by default.
ORDRES_ANALYSE = (0.5, 1.0, 1.5, 2.0, 2.5, 3.0)


def _ordres_theorie(K_theorie: np.ndarray, ordres: np.ndarray,
                    ordres_theorie: Optional[Sequence[float]]) -> np.ndarray:
    """The orders of the theory's K: those given, else the analysis' orders or the
    theory's default orders, whichever has K's length."""
    if ordres_theorie is not None:
        q = np.asarray(ordres_theorie, dtype=float).reshape(-1)
    elif K_theorie.size == ordres.size:
        q = ordres
    elif K_theorie.size == len(_ORDRES):
        q = np.asarray(_ORDRES)
    else:
        raise ValueError("ordres_theorie: give the orders of the theory's K")
    if q.size != K_theorie.size:
        raise ValueError("ordres_theorie must have one order per value of the theory's K")
    return q


def _droite(x: np.ndarray, y: np.ndarray, pente: float) -> np.ndarray:
    """The line of the given slope in log-log coordinates through the mean of the points."""
    return np.exp(np.mean(np.log(y)) + pente * (np.log(x) - np.mean(np.log(x))))


def tracer_analyse(analyse: Analyse, ordres: Optional[Sequence[float]] = None,
                   theorie: Union[Theorie, Sequence[float], None] = None,
                   ordres_theorie: Optional[Sequence[float]] = None,
                   chemin: Optional[str] = None) -> Figure:
    """Four panels of an analysis (the result of cascade.analyser): log M(q, l) against
    log l with the lines of slope -K(q) through each order's points; K(q) with its error
    bars, against the theory's K(q) when given (a Theorie of one zone, or its K); E(k)
    with the fitted slope -beta and the slope -(1 - K(2)) of a conservative cascade; the
    densities of log(box / mean), one curve per box side. ordres are the orders of the
    analysis (default analyser_champ's); ordres_theorie those of the theory, by default
    the analysis' orders or theorie()'s default orders, whichever has its length.
    chemin, when given, is the PNG file written (800 x 600 pixels). Returns the Figure.
    """
    q = np.asarray(ORDRES_ANALYSE if ordres is None else ordres, dtype=float).reshape(-1)
    if q.size != analyse.K.size:
        raise ValueError("ordres must have one order per value of the analysis' K")
    K_theorie = None
    if theorie is not None:
        K_theorie = np.asarray(theorie.K if isinstance(theorie, Theorie) else theorie,
                               dtype=float)
        if K_theorie.ndim == 2 and K_theorie.shape[0] == 1:
            K_theorie = K_theorie[0]
        if K_theorie.ndim != 1:
            raise ValueError("theorie must hold the K(q) of a single zone")
        q_theorie = _ordres_theorie(K_theorie, q, ordres_theorie)

    fig = Figure(figsize=(8, 6), dpi=100, layout="constrained")
    FigureCanvasAgg(fig)
    moments, k_q, spectre, lois = (fig.add_subplot(2, 2, i) for i in range(1, 5))

    l = analyse.echelles
    for i, (ordre, K) in enumerate(zip(q, analyse.K)):
        m = analyse.moments[i]
        garde = np.isfinite(m) & (m > 0)
        couleur = f"C{i % 10}"
        moments.loglog(l[garde], m[garde], "o", color=couleur, markersize=3,
                       label=f"q = {ordre:g}")
        if garde.any() and np.isfinite(K):
            moments.loglog(l[garde], _droite(l[garde], m[garde], -K), "-", color=couleur,
                           linewidth=1)
    moments.set(xlabel="box side ℓ", ylabel="trace moment M(q, ℓ)",
                title="trace moments, slopes −K(q)")
    moments.legend(fontsize=7, ncol=2)

    k_q.errorbar(q, analyse.K, yerr=analyse.erreur_K, fmt="o", markersize=4, capsize=2,
                 label="estimated")
    if K_theorie is not None:
        k_q.plot(q_theorie, K_theorie, "r-", label="theory")
    k_q.set(xlabel="order q", ylabel="K(q)", title="moment scaling function")
    k_q.legend(fontsize=8)

    k, E = analyse.k, analyse.E
    garde = np.isfinite(E) & (E > 0) & (k > 0)
    spectre.loglog(k[garde], E[garde], "k.", markersize=3, label="E(k)")
    if garde.any():
        for pente, style, texte in ((analyse.beta, "b-", f"fit, β = {analyse.beta:.3f}"),
                                    (analyse.beta_theorique, "r--",
                                     f"1 − K(2) = {analyse.beta_theorique:.3f}")):
            if np.isfinite(pente):
                spectre.loglog(k[garde], _droite(k[garde], E[garde], -pente), style, label=texte)
    spectre.set(xlabel="wavenumber k", ylabel="spectrum E(k)", title="power spectrum, slopes −β")
    spectre.legend(fontsize=8)

    centres = (analyse.bornes[:-1] + analyse.bornes[1:]) / 2
    for j, cote in enumerate(l):
        d = np.where(analyse.densites[:, j] > 0, analyse.densites[:, j], np.nan)
        lois.semilogy(centres, d, "-", linewidth=1, label=f"ℓ = {cote:.3g}")
    lois.set(xlabel="log(box / mean)", ylabel="probability density",
             title="distributions of the box averages")
    lois.legend(fontsize=7, ncol=2)

    if chemin is not None:
        fig.savefig(chemin, dpi=100)
    return fig
