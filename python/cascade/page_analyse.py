"""The analysis page: what the parameters do to the field, the validation of the
estimators against the theory on seeded ensembles, the recovery of known parameters by
the calibration and a worked calibration.

    CASCADE_THREADS=4 python3 -m cascade.page_analyse doc

writes doc/analyse.md and its images doc/analyse/*.png (default folder: the current
one). Every number on the page comes from the seeded calls it describes, so the same
page comes out at any thread count and on any machine. The generator also returns the
validation's verdicts, which the test command checks; the command's exit status is 1
when a case of the validation table misses its tolerance (the page is written all the
same).
"""
import argparse
import contextlib
import io
import math
import sys
import time
import warnings
from pathlib import Path
from typing import List, NamedTuple, Optional

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from . import _plugins
from .fonctions import LOIS as TABLE_LOIS, ajuster, analyser, simuler, theorie, theorie_zones, zoomer

__all__ = ["generer_page", "valider_cas", "Cas", "Validation", "TAILLES_IMAGES"]

# The validation ensembles: 50 fields of 1025 x 1025 nodes over the unit square (the
# outer scale), pulses down to one grid step, seeds GRAINE_0 .. GRAINE_0 + 49; 200 fields
# (seeds GRAINE_0 .. GRAINE_0 + 199) for law 1, whose heavy tails leave the order-4
# moments under-sampled at 50.
N_REALISATIONS = 50
N_REALISATIONS_LOI1 = 200
NOEUDS = 1024
DX = 1.0 / NOEUDS
R_MIN = 1.0 / NOEUDS
GRAINE_0 = 1000
# Box sides of the fit, in nodes: from 4 r_min to 1/32 of the outer scale.
COTE_MIN, COTE_MAX = 4, 32
ORDRES = np.arange(0.0, 4.0 + 1e-12, 0.25)
# Tolerance: this many standard errors, plus the curvature budget.
N_ERREURS = 3.0

# The images and their sizes in pixels (width, height), which the check verifies.
TAILLES_IMAGES = {"analyse/validation.png": (1200, 900), "analyse/zeros.png": (800, 400),
                  "analyse/calibration.png": (1000, 400)}


class Cas(NamedTuple):
    """One law and one motif of the validation table."""
    loi: str
    type_loi: int
    parametres: tuple
    nom_motif: str
    motif: int
    angle: int
    forme: Optional[tuple] = None


LOIS = (("law 1, mu = 0, sigma2 = 0.1", 1, (0.0, 0.1, 1.0)),
        ("law 2, Temp = 0.5", 2, (0.5, 0.0, 1.0)),
        ("law 3, W0 = 0.6", 3, (0.6, 0.0, 1.0)))
MOTIFS = (("disc", 2, 0, None),
          ("turned square", 1, 1, None),
          ("squared cosine shaper", 3, 0, None),
          ("turned ellipse [0.5 0.3 0]", 7, 1, (0.5, 0.3, 0.0)))
CAS = tuple(Cas(l, t, p, m, mo, a, f) for (l, t, p) in LOIS for (m, mo, a, f) in MOTIFS)


def n_realisations_de(cas: "Cas") -> int:
    """The size of a case's validation ensemble."""
    return N_REALISATIONS_LOI1 if cas.type_loi == 1 else N_REALISATIONS


class Validation(NamedTuple):
    """The comparison of one case: per order, the theory, the estimate and its errors."""
    cas: Cas
    n: int                     # realisations in the ensemble
    q: np.ndarray
    K_theorie: np.ndarray      # Kn(q) = K(q) - q K(1), the field divided by its mean
    K_estime: np.ndarray       # slope of the ensemble's trace moments (analyser_champ)
    erreur: np.ndarray         # jackknife standard error of K_estime over the realisations
    courbure: np.ndarray       # half the spread of the local slopes within the fit range
    tolerance: np.ndarray
    qD: float
    qs: float
    compares: np.ndarray       # the orders in [0, min(qD, qs)]

    @property
    def ecart(self) -> np.ndarray:
        return np.abs(self.K_estime - self.K_theorie)

    @property
    def reussi(self) -> bool:
        return bool(np.all(self.ecart[self.compares] <= self.tolerance[self.compares]))


def _appel_silencieux(fonction, *args, **kwargs):
    with contextlib.redirect_stdout(io.StringIO()):
        return fonction(*args, **kwargs)


# The small computations below run in Python floats, with exactly rounded sums
# (math.fsum) and the C library's log: the page's numbers do not depend on the
# processor's vector unit or on a BLAS.
def _moyenne(valeurs) -> float:
    valeurs = [float(v) for v in valeurs]
    return math.fsum(valeurs) / len(valeurs)


def _pente(x: List[float], moments) -> np.ndarray:
    """Least-squares slope of log M against x = log(1/l), one per order (row of moments)."""
    mx = _moyenne(x)
    xc = [v - mx for v in x]
    sxx = math.fsum(v * v for v in xc)
    pentes = []
    for ligne in np.asarray(moments):
        y = [math.log(v) for v in ligne]
        my = _moyenne(y)
        pentes.append(math.fsum(a * (b - my) for a, b in zip(xc, y)) / sxx)
    return np.array(pentes)


def _tables_realisations(cas: Cas, graines, noeuds: int, plage, ordres, pile=None):
    """The trace moments M(q, l) of one seeded simulation per seed (analyser_champ on
    each field), each field also written into pile[:, :, m] when a stack is given."""
    dx = 1.0 / noeuds
    forme = None if cas.forme is None else list(cas.forme)
    tables = []
    for m, graine in enumerate(graines):
        Qr = simuler(1, 1, dx, dx, cas.type_loi, list(cas.parametres), cas.motif, cas.angle,
                     forme, graine=graine).Qr
        if pile is not None:
            pile[:, :, m] = Qr
        tables.append(_plugins.appeler("analyser_champ", [Qr, dx, ordres, [], plage], 3)[2])
    return tables


def _plage(cotes, dx):
    return [cotes[0] * dx * (1 - 1e-9), cotes[1] * dx * (1 + 1e-9)]


def _estimation_ensemble(tables, l, plage):
    """The slope of the ensemble's moments (the mean of the realisations' moments, each
    with the same box count) over the fit range, and its jackknife standard error:
    the slope recomputed with one realisation left out at a time."""
    garde = (l >= plage[0]) & (l <= plage[1])
    x = [math.log(1.0 / v) for v in l[garde]]
    T = np.array([t[:, garde] for t in tables])
    n, no, nl = T.shape
    somme = np.array([[math.fsum(T[:, k, c]) for c in range(nl)] for k in range(no)])
    K = _pente(x, somme / n)
    K_sans = np.array([_pente(x, (somme - T[i]) / (n - 1)) for i in range(n)])
    erreur = np.array([math.sqrt((n - 1) / n * math.fsum((v - _moyenne(K_sans[:, k])) ** 2
                                                          for v in K_sans[:, k]))
                       for k in range(no)])
    return K, erreur


def _theorie_normalisee(cas: Cas, r_min: float, ordres, n_echantillons: float):
    """Kn(q) = K(q) - q K(1) of the theory, with qD and qs."""
    forme = None if cas.forme is None else list(cas.forme)
    t = theorie(1, 1, r_min, r_min, cas.type_loi, list(cas.parametres), cas.motif, cas.angle,
                forme, q=np.append(ordres, 1.0), n_echantillons=float(n_echantillons))
    return t.K[:-1] - ordres * t.K[-1], t.qD, t.qs


def _validation_des_tables(cas: Cas, tables, l, plage, ordres, dx) -> Validation:
    """The comparison from the realisations' moment tables (each with the same box
    count, so the ensemble's moments are their mean)."""
    K, erreur = _estimation_ensemble(tables, l, plage)
    # The local slopes between consecutive fitted sides: how far log M is from a line.
    garde = (l >= plage[0]) & (l <= plage[1])
    cotes_ajustes = l[garde]
    T = np.array([t[:, garde] for t in tables])
    courbure = []
    for k in range(T.shape[1]):
        ligne = [_moyenne(T[:, k, c]) for c in range(T.shape[2])]
        locales = [-(math.log(ligne[c + 1]) - math.log(ligne[c]))
                   / (math.log(cotes_ajustes[c + 1]) - math.log(cotes_ajustes[c]))
                   for c in range(len(cotes_ajustes) - 1)]
        courbure.append((max(locales) - min(locales)) / 2)
    courbure = np.array(courbure)
    K_theorie, qD, qs = _theorie_normalisee(cas, dx, ordres, len(tables))
    compares = ordres <= min(qD, qs)
    return Validation(cas, len(tables), ordres, K_theorie, K, erreur, courbure,
                      N_ERREURS * erreur + courbure, qD, qs, compares)


def valider_cas(cas: Cas, n_realisations: Optional[int] = None, noeuds: int = NOEUDS,
                graine_0: int = GRAINE_0, cotes=(COTE_MIN, COTE_MAX),
                ordres: np.ndarray = ORDRES, petit: int = N_REALISATIONS):
    """K(q) of an ensemble of seeded simulations of one case, analysed as a stack by
    analyser_champ, against the theory; with it, the same comparison on the ensemble's
    first `petit` fields when the ensemble is larger (else None)."""
    n = n_realisations_de(cas) if n_realisations is None else n_realisations
    dx = 1.0 / noeuds
    plage = _plage(cotes, dx)
    pile = np.empty((noeuds + 1, noeuds + 1, n), order="F")
    tables = _tables_realisations(cas, range(graine_0, graine_0 + n), noeuds, plage, ordres, pile)
    K, erreur_K, _, l = _plugins.appeler("analyser_champ", [pile, dx, ordres, [], plage], 4)
    del pile
    K, erreur_K, l = K.reshape(-1), erreur_K.reshape(-1), l.reshape(-1)
    v = _validation_des_tables(cas, tables, l, plage, ordres, dx)
    # The page's own slope and jackknife are analyser_champ's.
    if not (np.allclose(v.K_estime, K, rtol=0, atol=1e-9)
            and np.allclose(v.erreur, erreur_K, rtol=1e-7, atol=1e-12)):
        raise RuntimeError("la pente ou le jackknife de l'ensemble differe d'analyser_champ !")
    petite = (_validation_des_tables(cas, tables[:petit], l, plage, ordres, dx)
              if n > petit else None)
    return v, petite


def _figure_validation(resultats: List[Validation], chemin: Path):
    largeur, hauteur = TAILLES_IMAGES["analyse/validation.png"]
    fig = Figure(figsize=(largeur / 100, hauteur / 100), dpi=100, layout="constrained")
    FigureCanvasAgg(fig)
    axes = fig.subplots(len(LOIS), len(MOTIFS), squeeze=False)
    for v in resultats:
        i = [l[0] for l in LOIS].index(v.cas.loi)
        j = [m[0] for m in MOTIFS].index(v.cas.nom_motif)
        ax = axes[i][j]
        ax.fill_between(v.q, v.K_theorie - v.tolerance, v.K_theorie + v.tolerance,
                        color="0.85", label="theory ± tolerance")
        ax.plot(v.q, v.K_theorie, "r-", linewidth=1, label="theory Kn(q)")
        ax.errorbar(v.q, v.K_estime, yerr=v.erreur, fmt="o", markersize=3, capsize=2,
                    color="C0", label="estimated ± 1 s.e.")
        borne = min(v.qD, v.qs)
        if borne < v.q[-1]:
            ax.axvline(borne, color="k", linestyle=":", linewidth=1, label="min(qD, qs)")
        ax.set_title(f"{v.cas.loi}\n{v.cas.nom_motif}", fontsize=8)
        ax.tick_params(labelsize=7)
        if i == len(LOIS) - 1:
            ax.set_xlabel("order q", fontsize=8)
        if j == 0:
            ax.set_ylabel("K(q)", fontsize=8)
    axes[0][0].legend(fontsize=6, loc="upper left")
    fig.savefig(chemin, dpi=100)


def _figure_zeros(chemin: Path, graine: int):
    """A law 3 field with W0 = 0 beside one with W0 = 0.6, both over the unit square."""
    largeur, hauteur = TAILLES_IMAGES["analyse/zeros.png"]
    fig = Figure(figsize=(largeur / 100, hauteur / 100), dpi=100, layout="constrained")
    FigureCanvasAgg(fig)
    gauche, droite = fig.subplots(1, 2)
    s = simuler(1, 1, 1 / 256, 1 / 256, 3, [0, 0, 0.3], 2, 0, graine=graine)
    Qr = np.ma.masked_equal(s.Qr, 0.0)
    gauche.imshow(Qr, origin="lower", extent=(0, 1, 0, 1), cmap="viridis")
    gauche.set_facecolor("white")
    gauche.set_title("law 3, W0 = 0, densite = 0.3 (white: Qr = 0)", fontsize=9)
    s2 = simuler(1, 1, 1 / 256, 1 / 256, 3, [0.6, 0, 1], 2, 0, graine=graine)
    im = droite.imshow(np.log(s2.Qr), origin="lower", extent=(0, 1, 0, 1), cmap="viridis")
    droite.set_title("law 3, W0 = 0.6, densite = 1: log Qr", fontsize=9)
    fig.colorbar(im, ax=droite, shrink=0.8)
    fig.savefig(chemin, dpi=100)
    return s.Qr


def _f(x: float, chiffres: int = 4) -> str:
    if math.isinf(x):
        return "Inf"
    if math.isnan(x):
        return "NaN"
    return f"{x:.{chiffres}f}"


def _g(x: float) -> str:
    """A number of the page in its shortest readable form."""
    if math.isinf(x):
        return "Inf"
    return f"{x:.3g}"


def _table_parametres() -> List[str]:
    """What the theory says of a few settings: L, the indicator, C1, Kn(2) and qD."""
    reglages = [(1, [0, 0.1, 1], 2, 0, "law 1, mu = 0, sigma2 = 0.1, disc"),
                (1, [-0.05, 0.1, 1], 2, 0, "law 1, mu = -0.05, sigma2 = 0.1, disc"),
                (1, [0, 0.3, 1], 2, 0, "law 1, mu = 0, sigma2 = 0.3, disc"),
                (1, [0, 0.1, 3], 2, 0, "law 1, mu = 0, sigma2 = 0.1, densite = 3, disc"),
                (1, [0, 0.6, 1], 2, 0, "law 1, mu = 0, sigma2 = 0.6, disc"),
                (1, [0, 0.1, 1], 1, 0, "law 1, mu = 0, sigma2 = 0.1, square"),
                (1, [0, 0.1, 1], 3, 0, "law 1, mu = 0, sigma2 = 0.1, squared cosine shaper"),
                (2, [0.5, 0, 1], 2, 0, "law 2, Temp = 0.5, disc"),
                (2, [2, 0, 1], 2, 0, "law 2, Temp = 2, disc"),
                (3, [0.6, 0, 1], 2, 0, "law 3, W0 = 0.6, disc"),
                (3, [0, 0, 0.3], 2, 0, "law 3, W0 = 0, densite = 0.3, disc")]
    lignes = ["| setting | lambda | L | K (indicator) | warning | C1 | Kn(2) | qD | mean at r_min = 1/1024 |",
              "| --- | ---: | ---: | ---: | --- | ---: | ---: | ---: | ---: |"]
    for type_loi, p, motif, angle, texte in reglages:
        t = theorie(1, 1, R_MIN, DX, type_loi, p, motif, angle, q=[1.0, 2.0])
        L, K = t.normalisation
        Kn2 = t.K[1] - 2 * t.K[0]
        lignes.append(f"| {texte} | {_f(t.lambda_, 3)} | {_f(L, 3)} | {_f(K, 3)} | "
                      f"{'yes' if K < -1 else 'no'} | {_f(t.universel[1], 3)} | {_f(Kn2, 3)} | "
                      f"{_f(t.qD, 2)} | {_f(t.moments[0], 3)} |")
    return lignes


def _essai_zoom(n: int = 40) -> tuple:
    """The mean of zooms divided by their factor over n seeded pairs, with its error."""
    rapports = []
    for g in range(n):
        s = simuler(1, 1, 1 / 64, 1 / 128, 1, [0, 0.1, 1], 2, 0, graine=100 + g)
        z = _appel_silencieux(zoomer, [0.25, 0.25, 0.5, 0.5], 1 / 512, 1 / 256, 1 / 64,
                              s.tirages, s.zones, graine=200 + g)
        f = theorie_zones(z.zones, 1 / 256, q=[1.0]).facteur_zoom[0, 0]
        rapports.append(math.fsum(z.Qr.reshape(-1)) / z.Qr.size / f)
    moyenne = _moyenne(rapports)
    ecart = math.sqrt(math.fsum((r - moyenne) ** 2 for r in rapports) / (n - 1))
    return float(f), moyenne, ecart / math.sqrt(n)


def _section_validation(resultats: List[Validation], petites: List[Validation]) -> List[str]:
    p = []
    p.append("## Validation: K(q) of simulated ensembles against the theory")
    p.append("")
    p.append(f"For every case below, {N_REALISATIONS} fields of {NOEUDS + 1} x {NOEUDS + 1} "
             f"nodes over the unit square (the outer scale: pulse sizes from r_min to 1), "
             f"with `dx = r_min = 1/{NOEUDS}`, seeds {GRAINE_0} to "
             f"{GRAINE_0 + N_REALISATIONS - 1} (`graine=` in Python, `CASCADE_GRAINE` in "
             f"Octave); for law 1, {N_REALISATIONS_LOI1} fields, seeds {GRAINE_0} to "
             f"{GRAINE_0 + N_REALISATIONS_LOI1 - 1}, since its multipliers' heavy tails leave "
             f"the moments of order 4 under-sampled at {N_REALISATIONS} (what {N_REALISATIONS} "
             "fields give for law 1 is shown after the details). Each ensemble is analysed as "
             "one stack by `analyser_champ`, and its K(q) is compared with `theorie_cascade` "
             "given the same inputs and `n_echantillons` the ensemble's size (the ensemble "
             "covers that many squares of side 1). The call for the disc under law 1, "
             "realisation m:")
    p.append("")
    p.append("```python")
    p.append(f"s = cascade.simuler(1, 1, 1/{NOEUDS}, 1/{NOEUDS}, 1, [0, 0.1, 1], 2, 0, "
             f"graine={GRAINE_0} + m)")
    p.append(f"a = cascade.analyser(pile, 1/{NOEUDS}, ordres=q, plage=[{COTE_MIN}/{NOEUDS}, "
             f"{COTE_MAX}/{NOEUDS}])   # pile: the {N_REALISATIONS_LOI1} fields, ny x nx x {N_REALISATIONS_LOI1}")
    p.append(f"t = cascade.theorie(1, 1, 1/{NOEUDS}, 1/{NOEUDS}, 1, [0, 0.1, 1], 2, 0, q=q, "
             f"n_echantillons={N_REALISATIONS_LOI1})")
    p.append("```")
    p.append("")
    p.append("What is compared. `analyser_champ` divides every box average by the mean of "
             "its realisation, so it measures the field divided by its mean: its K(1) is 0. "
             "The theory's K(q) is that of the field as the simulation normalises it, whose "
             "mean scales as r_min^(-K(1)) for motifs other than the disc and the shapers; "
             "the estimate is compared with Kn(q) = K(q) - q K(1), the same field divided by "
             "its mean (for the disc and the shapers K(1) = 0 and Kn = K).")
    p.append("")
    p.append(f"The fit range. The theory's K(q) is the scaling of box averages for box sides "
             f"well between r_min and the outer scale 1. Near r_min the box average still sees "
             f"the smallest pulses cut off (the slopes between sides of 1, 2 and 4 nodes are "
             f"larger in size than K(q)); near the outer scale, pulses of sizes close to the "
             f"box side cut across boxes and bring the slopes towards 0, the more so the "
             f"larger the side. The fit takes the sides from {COTE_MIN} to {COTE_MAX} nodes "
             f"(`plage = [{COTE_MIN}/{NOEUDS} {COTE_MAX}/{NOEUDS}]`): from {COTE_MIN} r_min to "
             f"1/{NOEUDS // COTE_MAX} of the outer scale, fixed before any comparison and the "
             f"same for every case.")
    p.append("")
    p.append("The tolerance rule, at each order q:")
    p.append("")
    p.append(f"    tolerance(q) = {N_ERREURS:g} x s.e.(q) + B(q)")
    p.append("")
    p.append("- s.e.(q) is the jackknife standard error of the estimate over the "
             "realisations, the error `analyser_champ` returns for a stack: the estimate is "
             "the slope of the ensemble's trace moments, the mean of the realisations' "
             "moments M(q, l), and it is recomputed once per realisation with that one left "
             "out. (The page recomputes both from each field's moments and checks them "
             "against `analyser_champ`'s. The standard error of the mean of the "
             "realisations' own slopes, which `analyser_champ` returned before, estimates "
             "another quantity and comes out smaller at high orders, where one realisation "
             "can carry the ensemble's moment.)")
    p.append("- B(q) is the curvature budget: half the spread of the local slopes "
             "-(log M(q, l2) - log M(q, l1)) / log(l2 / l1) between consecutive box sides of "
             "the fit range, measured on the same ensemble. The theory is a power law only "
             "asymptotically; where log M bends within the fit range, the fitted slope "
             "depends on which sides are fitted by about that much. B is measured, not "
             "chosen; a theory whose K(q) were wrong by a constant amount would still be "
             "caught, since such an error changes every local slope alike and not their "
             "spread.")
    p.append("- The orders compared are those of 0, 0.25, ..., 4 that lie in "
             "[0, min(qD, qs)]: beyond qD the moments of box averages diverge, beyond qs the "
             "ensemble has not sampled the singularities that carry them.")
    p.append("")
    p.append("| law | motif | fields | qD | qs | orders compared | largest difference (at q) | tolerance there | largest difference / tolerance | tolerance / Kn at q = 2 | within |")
    p.append("| --- | --- | ---: | ---: | ---: | --- | ---: | ---: | ---: | ---: | --- |")
    for v in resultats:
        c = v.compares
        e = np.where(c, v.ecart, -np.inf)
        k = int(np.argmax(e))
        rapports = np.where(c & (v.tolerance > 0), v.ecart / np.where(v.tolerance > 0, v.tolerance, 1), 0.0)
        qmax = v.q[c][-1]
        i2 = int(np.argmin(np.abs(v.q - 2.0)))
        p.append(f"| {v.cas.loi} | {v.cas.nom_motif} | {v.n} | {_f(v.qD, 2)} | {_f(v.qs, 2)} | "
                 f"0 to {qmax:g} | {v.ecart[k]:.5f} (q = {v.q[k]:g}) | {v.tolerance[k]:.5f} | "
                 f"{rapports.max():.2f} | {100 * v.tolerance[i2] / v.K_theorie[i2]:.1f} % | "
                 f"{'yes' if v.reussi else 'no'} |")
    reussis = sum(v.reussi for v in resultats)
    p.append("")
    p.append(f"{reussis} of {len(resultats)} cases lie within their tolerance at every order "
             "compared. The column before last is the tolerance at q = 2 as a share of the "
             "theory's Kn(2): a theory or an estimator wrong by more than that share at q = 2 "
             "would fail." + (f" Law 1 on {N_REALISATIONS} fields is examined below the details."
                              if petites else ""))
    p.append("")
    p.append("![K(q) estimated against the theory](analyse/validation.png)")
    p.append("*K(q) estimated from each ensemble (points, ± one jackknife standard error) "
             "against the theory's Kn(q) (red line), with the tolerance band in grey; the "
             "dotted line marks min(qD, qs) when it is below 4.*")
    p.append("")
    p.append("Details of each case, at every order (K_est the ensemble's estimate, s.e. its "
             "jackknife error, the one `analyser_champ` returns, B the curvature "
             "budget; orders beyond min(qD, qs) are marked with a star and not judged):")
    p.append("")
    for v in resultats:
        p.append(f"<details><summary>{v.cas.loi}, {v.cas.nom_motif}</summary>")
        p.append("")
        p.append("| q | Kn theory | K_est | difference | s.e. | B | tolerance |")
        p.append("| ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
        for i, q in enumerate(v.q):
            marque = "" if v.compares[i] else " *"
            p.append(f"| {q:g}{marque} | {v.K_theorie[i]:.5f} | {v.K_estime[i]:.5f} | "
                     f"{v.K_estime[i] - v.K_theorie[i]:+.5f} | {v.erreur[i]:.5f} | "
                     f"{v.courbure[i]:.5f} | {v.tolerance[i]:.5f} |")
        p.append("")
        p.append("</details>")
        p.append("")
    p += _section_petits_ensembles(petites, resultats)
    return p


def _section_petits_ensembles(petites: List[Validation], resultats: List[Validation]) -> List[str]:
    """What the first 50 fields of each law 1 ensemble give, under the same rule."""
    if not petites:
        return []
    n, N = N_REALISATIONS, N_REALISATIONS_LOI1
    p = [f"### Law 1 on {n} fields", ""]
    p.append(f"The same rule on the first {n} fields of each law 1 ensemble (seeds {GRAINE_0} "
             f"to {GRAINE_0 + n - 1}), its tolerance from the {n} fields' own jackknife error "
             f"and curvature and qs for {n} squares:")
    p.append("")
    p.append(f"| motif | orders compared on {n} | within on {n} | orders missed on {n} "
             f"(K_est, s.e.; Kn theory) | K_est on {N} there (s.e.) |")
    p.append("| --- | --- | --- | --- | --- |")
    manques = []
    for petite in petites:
        v = next(v for v in resultats if v.cas == petite.cas)
        hors = np.flatnonzero(petite.compares & (petite.ecart > petite.tolerance))
        manques += [(petite, v, i) for i in hors]
        texte = "; ".join(f"q = {petite.q[i]:g}: {petite.K_estime[i]:.4f} "
                          f"({petite.erreur[i]:.4f}); {petite.K_theorie[i]:.4f}"
                          for i in hors) or "none"
        ailleurs = "; ".join(f"{v.K_estime[i]:.4f} ({v.erreur[i]:.4f})" for i in hors) or "-"
        p.append(f"| {petite.cas.nom_motif} | 0 to {petite.q[petite.compares][-1]:g} "
                 f"(qs = {_f(petite.qs, 2)}) | {'yes' if petite.reussi else 'no'} | {texte} | "
                 f"{ailleurs} |")
    p.append("")
    if not manques:
        p.append(f"On {n} fields every law 1 case lies within its tolerance too.")
        p.append("")
        return p
    sous_theorie = all(pt.K_estime[i] < pt.K_theorie[i] for pt, _, i in manques)
    rapproches = all(v.compares[i] and v.ecart[i] <= v.tolerance[i] and v.erreur[i] > pt.erreur[i]
                     for pt, v, i in manques)
    if sous_theorie and rapproches:
        p.append(f"Each missed estimate on {n} fields lies below the theory "
                 f"(near the qs of {n} fields in the table); on {N} fields the same orders lie within their tolerance, "
                 "with larger errors: the larger ensemble has drawn more of the rare "
                 "realisations that carry the moment. The moment of an order near qs is "
                 "carried by rare, very high values, which an ensemble of 50 fields has mostly "
                 "not drawn when the multipliers have heavy tails, as law 1's: the typical "
                 "estimate then falls below the theory, and the jackknife cannot see what was "
                 "not drawn. qs marks where the estimate stops following the theory "
                 "altogether; the bias sets in before it: read estimates of K(q) near qs from "
                 "a small ensemble as lower bounds, and their errors as too small.")
    else:
        p.append(f"The misses on {n} fields are not all below the theory, or not all within "
                 f"their tolerance on {N} fields: a fault of the theory, the simulation or the "
                 "estimator, to be found before this page is trusted.")
    p.append("")
    return p


# The recovery table: parameter sets across the three laws and four motifs, each fitted
# on N_ENSEMBLES_AJUSTES fresh ensembles of N_CHAMPS_AJUSTES fields 513 x 513 over
# [0, 2]^2 (r_min = dx = 1/256), with ajuster_cascade's defaults.
RECUPERATION = (("law 1, disc", 1, (-0.1, 0.2, 1.0), 2, None),
                ("law 1, square", 1, (-0.2, 0.4, 0.5), 1, None),
                ("law 1, squared cosine", 1, (-0.15, 0.3, 1.0), 3, None),
                ("law 2, disc", 2, (0.5, 0.0, 1.0), 2, None),
                ("law 2, ellipse [0.4 0.3 0.5]", 2, (1.0, 0.0, 0.5), 7, (0.4, 0.3, 0.5)),
                ("law 3, disc", 3, (0.6, 0.0, 1.0), 2, None),
                ("law 3, squared cosine", 3, (0.5, 0.0, 1.0), 3, None),
                ("law 3, square", 3, (0.7, 0.0, 1.5), 1, None))
N_ENSEMBLES_AJUSTES = 4
N_CHAMPS_AJUSTES = 8
GRAINE_AJUSTEMENT = 7000
NOMS_PARAMETRES = {numero: loi["parametres"] for numero, loi in TABLE_LOIS.items()}


def _ajuster(champ, dx, type_loi, motif, forme):
    """cascade.ajuster with its defaults, its warnings gathered as texts."""
    with warnings.catch_warnings(record=True) as averti:
        warnings.simplefilter("always")
        a = ajuster(champ, dx, type_loi, motif, 0, None if forme is None else list(forme))
    return a, [str(w.message) for w in averti]


def _recuperation():
    """Each set's fits: one (parameters, errors, warnings) per fresh ensemble."""
    lignes = []
    for k, (nom, type_loi, p, motif, forme) in enumerate(RECUPERATION):
        ajustements = []
        for e in range(N_ENSEMBLES_AJUSTES):
            graine = GRAINE_AJUSTEMENT + 100 * (N_ENSEMBLES_AJUSTES * k + e)
            pile = np.stack([simuler(2, 2, 1 / 256, 1 / 256, type_loi, list(p), motif, 0,
                                     None if forme is None else list(forme),
                                     graine=graine + g).Qr
                             for g in range(N_CHAMPS_AJUSTES)], axis=2)
            a, avertissements = _ajuster(pile, 1 / 256, type_loi, motif, forme)
            ajustements.append((graine, a.parametres_loi, a.erreurs, avertissements))
        lignes.append(ajustements)
    return lignes


def _section_recuperation(lignes) -> List[str]:
    p = ["## Calibration", "", "### Recovery of known parameters", ""]
    p.append(f"`ajuster_cascade` (`cascade.ajuster` in Python) fits a law and its density to "
             f"the K(q) estimated from a field or a stack. Each parameter set below is "
             f"simulated on {N_ENSEMBLES_AJUSTES} fresh ensembles of {N_CHAMPS_AJUSTES} fields "
             f"513 x 513 over [0, 2]^2 (`r_min = dx = 1/256`; ensemble e of set k has the "
             f"seeds {GRAINE_AJUSTEMENT} + 100 ({N_ENSEMBLES_AJUSTES} k + e) + g, "
             f"g = 0 .. {N_CHAMPS_AJUSTES - 1}, k and e from 0), and each ensemble is fitted "
             "as a stack with the function's defaults (law 1 with mu tied to sigma2, "
             "mu = -sigma2/2, so mu is not judged):")
    p.append("")
    p.append("```python")
    p.append("pile = np.stack([cascade.simuler(2, 2, 1/256, 1/256, 1, [-0.1, 0.2, 1], 2, 0, "
             f"graine={GRAINE_AJUSTEMENT} + g).Qr for g in range({N_CHAMPS_AJUSTES})], axis=2)")
    p.append("a = cascade.ajuster(pile, 1/256, type_loi=1, motif=2)   # a.parametres_loi, a.erreurs")
    p.append("```")
    p.append("")
    entete = " | ".join(f"ensemble {e + 1}" for e in range(N_ENSEMBLES_AJUSTES))
    p.append(f"| set | parameter | true | {entete} | within two s.e. |")
    p.append("| --- | --- | ---: | " + " | ".join(["---:"] * N_ENSEMBLES_AJUSTES) + " | ---: |")
    dedans = total = 0
    avertissements, rates = [], []
    for (nom, type_loi, vrais, _, _), ajustements in zip(RECUPERATION, lignes):
        for j, parametre in enumerate(NOMS_PARAMETRES[type_loi]):
            if parametre is None or (TABLE_LOIS[type_loi]["mu_lie"] and j == 0):
                continue
            cellules = []
            n_dedans = 0
            for graine, ajustes, erreurs, _ in ajustements:
                ok = bool(abs(ajustes[j] - vrais[j]) <= 2 * erreurs[j])
                n_dedans += ok
                cellules.append(f"{ajustes[j]:.4g} ± {erreurs[j]:.2g} {'yes' if ok else 'no'}")
            dedans += n_dedans
            total += len(ajustements)
            p.append(f"| {nom} | {parametre} | {vrais[j]:g} | " + " | ".join(cellules) +
                     f" | {n_dedans} of {len(ajustements)} |")
            if 2 * n_dedans < len(ajustements):
                rates.append(f"{nom}, {parametre} ({n_dedans} of {len(ajustements)}, fitted "
                             f"{', '.join(f'{a[1][j]:.3g}' for a in ajustements)} for "
                             f"{vrais[j]:g})")
        for graine, _, _, textes in ajustements:
            avertissements += [f"{nom}, seeds from {graine}: {t}" for t in textes]
    p.append("")
    p.append(f"{dedans} of {total} fitted parameters ({100 * dedans / total:.0f} %) lie within "
             "two standard errors of the truth. The errors are those of the spread between "
             "the realisations; they do not include the bias of the trace moments over the "
             "fit range (a few percent of K, as in the validation above), which counts most "
             "where the errors are smallest (law 3) and where the multipliers have heavy "
             "tails (law 1, whose estimates of the higher orders fall below the theory on "
             "small ensembles).")
    if rates:
        p.append("")
        p.append("Outside on most ensembles: " + "; ".join(rates) + ".")
    if avertissements:
        p.append("")
        p.append("Warnings of the fits:")
        p.append("")
        p += [f"- {t}" for t in avertissements]
    p.append("")
    return p


# The worked calibration: one observed field, its fit, a field simulated with the fitted
# law, both analysed alike.
OBSERVATION = (2, 2, 1 / 256, 1 / 256, 1, [-0.1, 0.2, 1.0], 2, 0)
GRAINE_OBSERVATION, GRAINE_REPRISE = 4242, 4243
ORDRES_CALIBRATION = np.array([0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 2.5, 3.0])
PLAGE_CALIBRATION = [4 / 256, 1 / 8]


def _section_calibration(dossier: Path) -> List[str]:
    x_max, y_max, r_min, dx, type_loi, vrais, motif, angle = OBSERVATION
    observe = simuler(*OBSERVATION, graine=GRAINE_OBSERVATION).Qr
    a, avertissements = _ajuster(observe, dx, type_loi, motif, None)
    refait = simuler(x_max, y_max, r_min, dx, type_loi, list(a.parametres_loi), motif, angle,
                     graine=GRAINE_REPRISE).Qr
    q = ORDRES_CALIBRATION
    A = analyser(observe, dx, ordres=q, plage=PLAGE_CALIBRATION)
    B = analyser(refait, dx, ordres=q, plage=PLAGE_CALIBRATION)
    t = theorie(x_max, y_max, r_min, dx, type_loi, list(a.parametres_loi), motif, angle,
                q=np.append(q, 1.0))
    Kn = t.K[:-1] - q * t.K[-1]

    largeur, hauteur = TAILLES_IMAGES["analyse/calibration.png"]
    fig = Figure(figsize=(largeur / 100, hauteur / 100), dpi=100, layout="constrained")
    FigureCanvasAgg(fig)
    gauche, droite = fig.subplots(1, 2)
    gauche.errorbar(q, A.K, yerr=A.erreur_K, fmt="o", markersize=4, capsize=2,
                    label="observed field")
    gauche.errorbar(q, B.K, yerr=B.erreur_K, fmt="s", markersize=4, capsize=2,
                    label="simulated with the fitted law")
    gauche.plot(q, Kn, "r-", linewidth=1, label="theory of the fitted law")
    gauche.axvspan(a.ordres[0], a.ordres[-1], color="0.92", label="orders fitted")
    gauche.set(xlabel="order q", ylabel="K(q)", title="moment scaling function")
    gauche.legend(fontsize=8)
    for analyse, style, texte in ((A, "C0", "observed"), (B, "C1", "simulated")):
        garde = (analyse.k > 0) & (analyse.E > 0)
        droite.loglog(analyse.k[garde], analyse.E[garde], color=style, linewidth=1,
                      label=f"{texte}, β = {analyse.beta:.3f} ± {analyse.erreur_beta:.3f}")
    droite.set(xlabel="wavenumber k", ylabel="spectrum E(k)", title="power spectra")
    droite.legend(fontsize=8)
    fig.savefig(dossier / "analyse" / "calibration.png", dpi=100)

    noms = NOMS_PARAMETRES[type_loi]
    p = ["### A worked calibration", ""]
    p.append("One field plays the observation: a law 1 disc field over [0, 2]^2 with "
             f"mu = {vrais[0]:g}, sigma2 = {vrais[1]:g} and densite = {vrais[2]:g}, which the "
             "fit is not told. The fit, a field simulated with the fitted law (another "
             "seed), and both analysed over the same box sides:")
    p.append("")
    p.append("```python")
    p.append(f"obs = cascade.simuler(2, 2, 1/256, 1/256, 1, [-0.1, 0.2, 1], 2, 0, "
             f"graine={GRAINE_OBSERVATION}).Qr")
    p.append("a = cascade.ajuster(obs, 1/256, type_loi=1, motif=2)")
    p.append("sim = cascade.simuler(2, 2, 1/256, 1/256, 1, a.parametres_loi, 2, 0, "
             f"graine={GRAINE_REPRISE}).Qr")
    p.append("q = [0.25, 0.5, 0.75, 1.25, 1.5, 2, 2.5, 3]")
    p.append("A = cascade.analyser(obs, 1/256, ordres=q, plage=[4/256, 1/8])")
    p.append("B = cascade.analyser(sim, 1/256, ordres=q, plage=[4/256, 1/8])")
    p.append("```")
    p.append("")
    ajustes = ", ".join(f"{n} = {a.parametres_loi[j]:.4f}" +
                        (f" ± {a.erreurs[j]:.4f}" if a.erreurs[j] > 0 else " (tied)")
                        for j, n in enumerate(noms) if n is not None)
    p.append(f"The fit gives {ajustes}, over the orders {', '.join(f'{v:g}' for v in a.ordres)}, "
             f"with the residual chi2/ddl = {a.residu:.3f} (its 0.99 quantile "
             f"{a.seuil_residu:.3f}). One field's errors are those of its fitted lines: they "
             "say how straight its moments are more than how far another realisation would "
             "be, and are only indicative.")
    if avertissements:
        p.append("")
        p += [f"- warning: {t}" for t in avertissements]
    p.append("")
    p.append("| q | K observed | K simulated with the fit | Kn of the fitted law |")
    p.append("| ---: | ---: | ---: | ---: |")
    for i, v in enumerate(q):
        p.append(f"| {v:g} | {A.K[i]:.4f} ± {A.erreur_K[i]:.4f} | {B.K[i]:.4f} ± "
                 f"{B.erreur_K[i]:.4f} | {Kn[i]:.4f} |")
    p.append("")
    p.append(f"The spectra's slopes: beta = {A.beta:.3f} ± {A.erreur_beta:.3f} observed, "
             f"{B.beta:.3f} ± {B.erreur_beta:.3f} simulated, against 1 - K(2) = "
             f"{A.beta_theorique:.3f} and {B.beta_theorique:.3f} from their trace moments.")
    p.append("")
    p.append("![a worked calibration](analyse/calibration.png)")
    p.append("*Left: K(q) of the observed field and of a field simulated with the fitted "
             "law, against the fitted law's theory, the fitted orders shaded; right: their "
             "power spectra.*")
    p.append("")
    return p


def generer_page(dossier, journal=sys.stderr) -> List[Validation]:
    """Writes analyse.md and analyse/*.png into dossier; returns the validations."""
    dossier = Path(dossier)
    (dossier / "analyse").mkdir(parents=True, exist_ok=True)
    debut = time.monotonic()
    resultats, petites = [], []
    for cas in CAS:
        v, petite = valider_cas(cas)
        resultats.append(v)
        if petite is not None:
            petites.append(petite)
        print(f"{cas.loi}, {cas.nom_motif}, {v.n} fields: {'yes' if v.reussi else 'no'} "
              f"({time.monotonic() - debut:.0f} s)", file=journal)
    _figure_validation(resultats, dossier / "analyse" / "validation.png")
    zeros = _figure_zeros(dossier / "analyse" / "zeros.png", graine=2024)
    part_non_nulle = int(np.count_nonzero(zeros)) / zeros.size
    f_zoom, moyenne_zoom, erreur_zoom = _essai_zoom()
    recuperation = _recuperation()
    print(f"recovery table ({time.monotonic() - debut:.0f} s)", file=journal)

    p = []
    p += _introduction()
    p += _section_parametres(part_non_nulle, f_zoom, moyenne_zoom, erreur_zoom)
    p += _section_validation(resultats, petites)
    p += _section_recuperation(recuperation)
    p += _section_calibration(dossier)
    (dossier / "analyse.md").write_text("\n".join(p).rstrip("\n") + "\n", encoding="utf-8")
    print(f"page written in {time.monotonic() - debut:.0f} s", file=journal)
    return resultats


def _introduction() -> List[str]:
    return [
        "# Analysis: what the parameters do, and how the estimators agree with the theory",
        "",
        "This page is written by `python/cascade/page_analyse.py`: "
        "`CASCADE_THREADS=4 PYTHONPATH=build/python /usr/bin/python3 -m cascade.page_analyse "
        "doc` from the top folder regenerates it and its images in `doc/` (two to three "
        "minutes on four threads), and the test command regenerates it into a temporary "
        "folder and checks it (`ctest -R python_page_analyse`). Every number below comes "
        "from the seeded calls the page names, the same on any machine and at any thread "
        "count. The README's section \"Analysis and calibration\" gives the calls; this "
        "page says what they mean, checks the estimators against the theory on seeded "
        "ensembles, and shows the calibration recovering known parameters and one worked "
        "fit.",
        "",
    ]


def _section_parametres(part_non_nulle: float, f_zoom: float, moyenne_zoom: float,
                        erreur_zoom: float) -> List[str]:
    p = []
    p.append("## What each parameter does to the field")
    p.append("")
    p.append("A simulation covers the rectangle [0, x_max] x [0, y_max] with a Poisson cloud "
             "of pulses of every size r from `r_min` to 1, many more small ones than large "
             "(a density in r^-3), and at each node multiplies the multipliers W of the "
             "pulses that cover it. Along any line of scales, a point is covered by a "
             "Poisson number of pulses per unit of ln(1/r), with mean lambda: the field is a "
             "product over about lambda ln(1/r_min) pulses, each a factor W. What matters "
             "for the field's statistics is the law of W, how many pulses cover a point "
             "(lambda) and how each pulse acts on the nodes it covers (the motif).")
    p.append("")
    p.append("- `mu` and `sigma2` (law 1, log-normal: W = exp(mu + sqrt(sigma2) G)). "
             "`sigma2` is the variance of log W: the larger it is, the more the multipliers "
             "differ from one pulse to the next and the more intermittent the field (sharp "
             "peaks over wide low areas). `mu` shifts every log W; since a point is covered "
             "by a random number of pulses, it also matters: it tilts the field towards its "
             "often-covered points (mu > 0) or away from them (mu < 0). The field is divided "
             "by r_min^L, L = densite (1 - exp(mu + sigma2/2)), so that the disc's field keeps "
             "a mean of 1; with mu = -sigma2/2, E[W] = 1 and L = 0.")
    p.append("- `Temp` (law 2: W = (Temp + 1) U^Temp, U uniform). E[W] = 1 for every Temp, so "
             "L = 0 and no normalisation is needed. W lies between 0 and Temp + 1; a larger "
             "Temp gives more multipliers near 0 and a few larger ones: a more intermittent "
             "field.")
    p.append("- `W0` (law 3: W = W0, a constant below 1). Every pulse lowers the field by the "
             "same factor, and the field at a node is W0^n / r_min^L, n the number of pulses "
             "covering it, L = densite (1 - W0): the field's variability comes from the "
             "Poisson count n alone. W0 near 1 gives a nearly constant field; W0 = 0 gives "
             "zeros (below).")
    p.append("- `densite` scales the number of pulses: the disc's lambda is `densite`, so the "
             "field's moment scaling function grows in proportion to it (twice the density, "
             "twice K(q)). The number of pulses drawn, and the time, grow with it too: about "
             "(2/pi) densite (x_max + 1)(y_max + 1) (1/r_min^2 - 1) candidates, whatever the "
             "motif.")
    p.append("- `r_min`, the smallest pulse size, is the field's inner scale: the field is "
             "multifractal from r_min to the outer scale 1, and its moments grow as "
             "r_min^(-K(q)) as r_min falls. Halving r_min adds one octave of scales and "
             "multiplies the pulse count by four.")
    p.append("- `dx`, the grid step, only says where the field is sampled: the statistics at "
             "a node do not depend on it (`theorie_cascade` does not use it). A node takes "
             "every pulse that covers it, even one smaller than dx, so with dx > r_min "
             "neighbouring nodes see independent small pulses and the field looks noisy at "
             "the grid scale; pulses that reach no node are dropped from the draw matrix, "
             "which matters for a later zoom.")
    p.append("- The motif is the pulse's shape. It sets lambda: a pulse covers the points of "
             "its footprint, so for the same densite the square (area 1 in units of r^2) "
             "covers a point 4/pi times as often as the disc (area pi/4) and makes a more "
             "intermittent field, the turned square (side r/sqrt(2)) half as often as the "
             "square, an ellipse or an outline in proportion to its area. The simulation "
             "divides every motif by the disc's r_min^L, so the other multiplicative motifs "
             "do not have mean 1: their K(1) = (lambda - densite)(E[W] - 1), zero only for "
             "law 2. The shapers (motifs 3, 4 and 8) raise W to a profile value p between 0 "
             "and 1 that falls from the pulse's centre to its edge: a pulse acts fully at its "
             "centre and not at all at its edge, so the field has no sharp edges and is less "
             "intermittent than the disc's for the same law; their mean is 1 like the disc's.")
    p.append("")
    p.append("The theory at a glance (`theorie_cascade(1, 1, 1/1024, 1/1024, ...)`; lambda the "
             "covering rate, L and K the normalisation exponent and the indicator of the "
             "next section, C1 = Kn'(1) the codimension of the mean, Kn(2) the scaling of the "
             "second moment of the field divided by its mean, qD the order of divergence, "
             "and the field's exact mean at r_min = 1/1024):")
    p.append("")
    p += _table_parametres()
    p.append("")
    p.append("## The exponent L, the indicator K and the convergence warning")
    p.append("")
    p.append("The product of the multipliers that cover a point grows or shrinks on average "
             "as r_min^(-densite (E[W] - 1)) for the disc. The simulation divides the field "
             "by r_min^L with L = densite (1 - E[W]), the disc's exponent, for every motif, "
             "so that the disc's and the shapers' fields have mean 1 whatever r_min; "
             "`theorie_cascade` returns L as the first value of its ninth output.")
    p.append("")
    p.append("The second value, K = -densite (E[W^2] - 1), is the exponent of the raw "
             "second moment at a point: E[product of W^2] behaves as r_min^K. When K < -1, "
             "that moment grows faster than 1/r_min, and the simulation warns \"La "
             "convergence n'est pas guarantie !\" (identifier `cascade:convergence`). The "
             "call goes on and the field is right; the warning says that its variance is "
             "carried by a few rare nodes, so that one realisation's mean and variance "
             "wander far from their expected values and averages over a field converge "
             "slowly. It is not the divergence of moments: that is qD, the order beyond "
             "which moments of box averages are infinite (`theorie_cascade`'s fourth "
             "output). For law 1 with mu = 0 and densite = 1 the warning starts at "
             "sigma2 = ln(2)/2 = 0.347 (sigma2 = 0.6 in the table above).")
    p.append("")
    p.append("## How a zoom is normalised")
    p.append("")
    p.append("`zoomer_cascade` refines a frame down to a smaller r_min but leaves its field "
             "unnormalised: the plain product of the multipliers. Divide it by the factor "
             "r_min^(L - K(1)), the tenth output of `theorie_cascade` given the zoom's zone "
             "list and its r_min (one factor per zone), to bring its mean to 1:")
    p.append("")
    p.append("```python")
    p.append("s = cascade.simuler(1, 1, 1/64, 1/128, 1, [0, 0.1, 1], 2, 0, graine=100)")
    p.append("z = cascade.zoomer([0.25, 0.25, 0.5, 0.5], 1/512, 1/256, 1/64, s.tirages, s.zones, graine=200)")
    p.append("Qr = z.Qr / cascade.theorie_zones(z.zones, 1/256).facteur_zoom[0, 0]")
    p.append("```")
    p.append("")
    p.append(f"Here the factor is {f_zoom:.4f}, and over 40 such pairs (seeds 100 to 139 and "
             f"200 to 239) the zooms' mean divided by it is {moyenne_zoom:.3f} ± "
             f"{erreur_zoom:.3f} (one standard error). The factor holds when the simulation "
             "zoomed into had dx at most its r_min: a coarser grid drops pulses that reach "
             "none of its nodes, the zoom keeps only the draws it is given, and its mean is "
             "then higher.")
    p.append("")
    p.append("## Intermittent fields with zero areas")
    p.append("")
    p.append("Law 3 with W0 = 0 makes every pulse set the field to 0 where it acts: a node "
             "keeps a non-zero value only if no pulse covers it, and that value is "
             "r_min^(-densite). The share of such nodes is r_min^lambda (lambda = densite "
             "for the disc), and they form a fractal set of codimension lambda: the field "
             "is 0 on patches of every size, and its moment scaling function is "
             "K(q) = lambda (q - 1) for q > 0 (its mean is 1 for the disc). Keep lambda "
             "well below 2, the plane's dimension, or nothing survives; the smaller "
             "densite, the larger the non-zero share.")
    p.append("")
    p.append("```python")
    p.append("s = cascade.simuler(1, 1, 1/256, 1/256, 3, [0, 0, 0.3], 2, 0, graine=2024)")
    p.append("```")
    p.append("")
    p.append(f"{100 * part_non_nulle:.1f} % of its nodes are non-zero, against "
             f"r_min^0.3 = {100 * (1 / 256) ** 0.3:.1f} % expected; with a multiplicative "
             "motif other than the disc, lambda is that motif's. The shapers do not give "
             "zeros: they act in logarithms, a multiplier 0 becomes 1e-12 before its "
             "logarithm, and the profile takes it towards 1 at the pulse's edge. The "
             "analysis leaves zero boxes out of the distributions, and the moments of "
             "negative orders of such a field are infinite.")
    p.append("")
    p.append("![a field of law 3 with W0 = 0](analyse/zeros.png)")
    p.append("*Left: law 3, W0 = 0, densite = 0.3, disc, zeros in white; right: the same "
             "seed with W0 = 0.6 and densite = 1, in logarithms.*")
    p.append("")
    p.append("## Choosing r_min and dx")
    p.append("")
    p.append("- The range of scales is 1/r_min: each octave of it costs four times the "
             "pulses. Estimating K(q) from a field takes box sides well inside it, from a "
             f"few r_min to a few hundredths of the outer scale (the validation below fits "
             f"{COTE_MIN} r_min to 1/{NOEUDS // COTE_MAX}), so that three or four octaves of "
             "clean scaling need r_min near 1/1000.")
    p.append("- Take dx = r_min, or dx = r_min/2 for a smoother picture: every pulse then "
             "reaches a node, the draw matrix keeps every pulse, and a zoom of the result "
             "is normalised by the factor above. A dx larger than r_min samples the field "
             "more coarsely than it varies.")
    p.append("- For a field finer than the machine can hold in one piece, simulate the "
             "large scales over the whole domain and zoom into frames down to the small "
             "r_min, dividing each zoom by its factor.")
    p.append("- Moments of high order need many independent squares of side 1: an "
             "ensemble of n such squares estimates K(q) only up to qs (`theorie_cascade`'s "
             "fifth output, given `n_echantillons`), and no ensemble beyond qD.")
    p.append("")
    return p


def main(argv=None) -> int:
    analyseur = argparse.ArgumentParser(
        prog="python3 -m cascade.page_analyse",
        description="Writes the analysis page analyse.md and its images analyse/*.png.")
    analyseur.add_argument("dossier", nargs="?", default=".",
                           help="folder of the page (default: the current folder)")
    args = analyseur.parse_args(argv)
    resultats = generer_page(args.dossier)
    return 0 if all(v.reussi for v in resultats) else 1


if __name__ == "__main__":
    sys.exit(main())
