"""The analysis page: what the parameters do to the field, the validation of the
estimators against the theory on seeded ensembles, the recovery of known parameters by
the calibration, the calibration of its errors and residual warning, a worked
calibration, and the fit of a natural field (a sample elevation model shipped in Debian).

    CASCADE_THREADS=4 python3 -m cascade.page_analyse doc

writes doc/analyse.md and its images doc/analyse/*.png (default folder: the current
one). Every number on the page comes from the seeded calls it describes, so the same
page comes out at any thread count and on any machine. The generator also returns the
validation's verdicts, which the test command checks; the command's exit status is 1
when a case of the validation table misses its tolerance (the page is written all the
same).

The page's text is the template page_analyse.md beside this file: its blocks hold the
prose with placeholders, and the functions below compute what fills them.
"""
import argparse
import contextlib
import functools
import io
import math
import re
import sys
import time
import warnings
from pathlib import Path
from typing import List, NamedTuple, Optional

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from . import _plugins
from . import calibration_ajustement as calibrage
from .fonctions import (LOIS as TABLE_LOIS, ajuster, analyser, integrer_simulation, simuler, theorie,
                        theorie_zones, zoomer)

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
                  "analyse/calibration.png": (1000, 400), "analyse/terrain.png": (1000, 800)}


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


# The template: blocks of Markdown opened by a line "<!-- bloc NAME -->", each running to
# the next, with placeholders {{NAME}}.
_MARQUE_BLOC = re.compile(r"<!-- bloc (\w+) -->")
_PLACE = re.compile(r"\{\{(\w+)\}\}")


@functools.lru_cache(maxsize=None)
def blocs_du_modele() -> dict:
    """The template's blocks by name, each without the blank lines that end it."""
    texte = (Path(__file__).resolve().parent / "page_analyse.md").read_text(encoding="utf-8")
    blocs, lignes = {}, None
    for ligne in texte.split("\n"):
        marque = _MARQUE_BLOC.fullmatch(ligne)
        if marque:
            if marque.group(1) in blocs:
                raise ValueError(f"le bloc {marque.group(1)} du modele est ecrit deux fois !")
            lignes = blocs[marque.group(1)] = []
        elif lignes is not None:
            lignes.append(ligne)
    return {nom: "\n".join(lignes).strip("\n") for nom, lignes in blocs.items()}


def remplir(nom: str, **valeurs) -> str:
    """The block nom with each placeholder replaced by its value (a text or an integer;
    numbers with a fraction are formatted by the caller). Every placeholder of the block
    must be given, and nothing else. A line that holds only a placeholder whose value is
    empty is left out, with the blank line after it (before it, at the end of a block)."""
    bloc = blocs_du_modele()[nom]
    attendus = set(_PLACE.findall(bloc))
    if attendus != set(valeurs):
        raise ValueError(f"le bloc {nom} du modele attend {sorted(attendus)}, "
                         f"pas {sorted(valeurs)} !")
    textes = {}
    for cle, valeur in valeurs.items():
        if not isinstance(valeur, (str, int)) or isinstance(valeur, bool):
            raise TypeError(f"la valeur {cle} du bloc {nom} doit etre un texte ou un entier !")
        textes[cle] = str(valeur)
    source = bloc.split("\n")
    lignes, k = [], 0
    while k < len(source):
        seul = _PLACE.fullmatch(source[k])
        if seul and textes[seul.group(1)] == "":
            if k + 1 < len(source) and source[k + 1] == "":
                k += 1
            elif lignes and lignes[-1] == "":
                lignes.pop()
        else:
            lignes.append(_PLACE.sub(lambda m: textes[m.group(1)], source[k]))
        k += 1
    return "\n".join(lignes)


def _table_parametres() -> str:
    """What the theory says of a few settings: L, the indicator, C1, Kn(2) and qD (the
    table's rows)."""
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
    lignes = []
    for type_loi, p, motif, angle, texte in reglages:
        t = theorie(1, 1, R_MIN, DX, type_loi, p, motif, angle, q=[1.0, 2.0])
        L, K = t.normalisation
        Kn2 = t.K[1] - 2 * t.K[0]
        lignes.append(f"| {texte} | {_f(t.lambda_, 3)} | {_f(L, 3)} | {_f(K, 3)} | "
                      f"{'yes' if K < -1 else 'no'} | {_f(t.universel[1], 3)} | {_f(Kn2, 3)} | "
                      f"{_f(t.qD, 2)} | {_f(t.moments[0], 3)} |")
    return "\n".join(lignes)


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


def _valeurs_parametres(part_non_nulle: float, f_zoom: float, moyenne_zoom: float,
                        erreur_zoom: float) -> dict:
    """The placeholders of the sections on the parameters, the zoom, zeros and r_min."""
    return dict(table_reglages=_table_parametres(), facteur_zoom=f"{f_zoom:.4f}",
                moyenne_zoom=f"{moyenne_zoom:.3f}", erreur_zoom=f"{erreur_zoom:.3f}",
                part_non_nulle=f"{100 * part_non_nulle:.1f}",
                part_attendue=f"{100 * (1 / 256) ** 0.3:.1f}",
                cote_min=COTE_MIN, fraction_cote_max=NOEUDS // COTE_MAX)


def _valeurs_validation(resultats: List[Validation], petites: List[Validation]) -> dict:
    """The placeholders of the validation section: its settings, table and details."""
    lignes = []
    for v in resultats:
        c = v.compares
        e = np.where(c, v.ecart, -np.inf)
        k = int(np.argmax(e))
        rapports = np.where(c & (v.tolerance > 0), v.ecart / np.where(v.tolerance > 0, v.tolerance, 1), 0.0)
        qmax = v.q[c][-1]
        i2 = int(np.argmin(np.abs(v.q - 2.0)))
        lignes.append(f"| {v.cas.loi} | {v.cas.nom_motif} | {v.n} | {_f(v.qD, 2)} | {_f(v.qs, 2)} | "
                      f"0 to {qmax:g} | {v.ecart[k]:.5f} (q = {v.q[k]:g}) | {v.tolerance[k]:.5f} | "
                      f"{rapports.max():.2f} | {100 * v.tolerance[i2] / v.K_theorie[i2]:.1f} % | "
                      f"{'yes' if v.reussi else 'no'} |")
    details = []
    for v in resultats:
        rangees = []
        for i, q in enumerate(v.q):
            marque = "" if v.compares[i] else " *"
            rangees.append(f"| {q:g}{marque} | {v.K_theorie[i]:.5f} | {v.K_estime[i]:.5f} | "
                           f"{v.K_estime[i] - v.K_theorie[i]:+.5f} | {v.erreur[i]:.5f} | "
                           f"{v.courbure[i]:.5f} | {v.tolerance[i]:.5f} |")
        details.append(remplir("details_cas", loi=v.cas.loi, motif=v.cas.nom_motif,
                               lignes="\n".join(rangees)))
    renvoi = " " + remplir("renvoi_petits", n=N_REALISATIONS) if petites else ""
    return dict(n_realisations=N_REALISATIONS, noeuds_cote=NOEUDS + 1, noeuds=NOEUDS,
                graine_0=GRAINE_0, graine_fin=GRAINE_0 + N_REALISATIONS - 1,
                n_realisations_loi1=N_REALISATIONS_LOI1,
                graine_fin_loi1=GRAINE_0 + N_REALISATIONS_LOI1 - 1,
                cote_min=COTE_MIN, cote_max=COTE_MAX, fraction_cote_max=NOEUDS // COTE_MAX,
                n_erreurs=f"{N_ERREURS:g}", table_validation="\n".join(lignes),
                reussis=sum(v.reussi for v in resultats), nombre_cas=len(resultats),
                renvoi_petits=renvoi, details="\n\n".join(details),
                petits_ensembles=_petits_ensembles(petites, resultats))


def _petits_ensembles(petites: List[Validation], resultats: List[Validation]) -> str:
    """What the first 50 fields of each law 1 ensemble give, under the same rule (empty
    when no ensemble is larger)."""
    if not petites:
        return ""
    n, N = N_REALISATIONS, N_REALISATIONS_LOI1
    lignes = []
    manques = []
    for petite in petites:
        v = next(v for v in resultats if v.cas == petite.cas)
        hors = np.flatnonzero(petite.compares & (petite.ecart > petite.tolerance))
        manques += [(petite, v, i) for i in hors]
        texte = "; ".join(f"q = {petite.q[i]:g}: {petite.K_estime[i]:.4f} "
                          f"({petite.erreur[i]:.4f}); {petite.K_theorie[i]:.4f}"
                          for i in hors) or "none"
        ailleurs = "; ".join(f"{v.K_estime[i]:.4f} ({v.erreur[i]:.4f})" for i in hors) or "-"
        lignes.append(f"| {petite.cas.nom_motif} | 0 to {petite.q[petite.compares][-1]:g} "
                      f"(qs = {_f(petite.qs, 2)}) | {'yes' if petite.reussi else 'no'} | {texte} | "
                      f"{ailleurs} |")
    if not manques:
        conclusion = remplir("petits_tous_dedans", n=n)
    else:
        sous_theorie = all(pt.K_estime[i] < pt.K_theorie[i] for pt, _, i in manques)
        rapproches = all(v.compares[i] and v.ecart[i] <= v.tolerance[i] and v.erreur[i] > pt.erreur[i]
                         for pt, v, i in manques)
        conclusion = remplir("petits_sous_theorie" if sous_theorie and rapproches else "petits_faute",
                             n=n, N=N)
    return remplir("petits_ensembles", n=n, N=N, graine_0=GRAINE_0, graine_fin=GRAINE_0 + n - 1,
                   lignes="\n".join(lignes), conclusion=conclusion)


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


# The table of non-conservative fields: each law of the validation on the disc, 8 fields
# of 513 x 513 nodes over the unit square (dx = r_min = 1/512), integrated by each H.
VALEURS_H = (0.0, 0.3, 0.6)
N_CHAMPS_H = 8
NOEUDS_H = 512
GRAINE_H = 5000


def _validation_H():
    """For each law and H: the analysis (H estimated) of the fields integrated by H, and
    the theory's exponents at the orders 1 and 2."""
    dx = 1.0 / NOEUDS_H
    lignes = []
    for k, (nom, type_loi, p) in enumerate(LOIS):
        graines = [GRAINE_H + 100 * k + g for g in range(N_CHAMPS_H)]
        flux = [simuler(1, 1, dx, dx, type_loi, list(p), 2, 0, graine=g).Qr for g in graines]
        for H in VALEURS_H:
            pile = np.stack([integrer_simulation(f, H, dx) for f in flux], axis=2)
            a = _appel_silencieux(analyser, pile, dx, ordres=[1, 2], H=np.nan)
            t = theorie(1, 1, dx, dx, type_loi, list(p), 2, 0, q=[1, 2], n_echantillons=N_CHAMPS_H, H=H)
            lignes.append((nom, graines, H, a, t))
    return lignes


def _valeurs_H(lignes) -> dict:
    """The placeholders of the section on non-conservative fields."""
    rangees, ecarts = [], []
    for nom, _, H, a, t in lignes:
        rangees.append(f"| {nom} | {H:g} | {a.H:.3f} ± {a.erreur_H:.3f} | {t.xi_haar[1]:.3f} | "
                       f"{a.xi_haar[1]:.3f} ± {a.erreur_xi_haar[1]:.3f} | "
                       f"{a.xi_increments[0]:.3f} ± {a.erreur_xi_increments[0]:.3f} | {t.beta:.3f} | "
                       f"{a.beta:.3f} ± {a.erreur_beta:.3f} | {t.K[1]:.3f} | {a.K[1]:.3f} ± {a.erreur_K[1]:.3f} |")
        if H > 0:
            ecarts.append((a.H - H, (a.H - H) / a.erreur_H))
    moyenne = float(np.mean([e for e, _ in ecarts]))
    z = float(np.mean([z for _, z in ecarts]))
    return dict(n_champs_H=N_CHAMPS_H, noeuds_cote_H=NOEUDS_H + 1, noeuds_H=NOEUDS_H,
                graine_H_0=GRAINE_H, graine_H_fin=GRAINE_H + 100 * (len(LOIS) - 1) + N_CHAMPS_H - 1,
                table_H="\n".join(rangees), ecart_H=f"{moyenne:+.3f}", z_H=f"{z:+.1f}")


def _ajuster(champ, dx, type_loi, motif, forme, erreurs=None):
    """cascade.ajuster with its defaults (erreurs aside), its warnings gathered as texts."""
    with warnings.catch_warnings(record=True) as averti:
        warnings.simplefilter("always")
        a = ajuster(champ, dx, type_loi, motif, 0, None if forme is None else list(forme), erreurs=erreurs)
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
            a, avertissements = _ajuster(pile, 1 / 256, type_loi, motif, forme, erreurs=0)
            ajustements.append((graine, a.parametres_loi, a.erreurs, avertissements))
        lignes.append(ajustements)
    return lignes


def _valeurs_recuperation(lignes) -> dict:
    """The placeholders of the recovery table and what follows it."""
    rangees = []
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
            rangees.append(f"| {nom} | {parametre} | {vrais[j]:g} | " + " | ".join(cellules) +
                           f" | {n_dedans} of {len(ajustements)} |")
            if 2 * n_dedans < len(ajustements):
                rates.append(remplir("hors_la_plupart_element", ensemble=nom, parametre=parametre,
                                     dedans=n_dedans, total=len(ajustements),
                                     valeurs=", ".join(f"{a[1][j]:.3g}" for a in ajustements),
                                     vrai=f"{vrais[j]:g}"))
        for graine, _, _, textes in ajustements:
            avertissements += [remplir("avertissement_ajustement", ensemble=nom, graine=graine,
                                       texte=t) for t in textes]
    return dict(n_ensembles=N_ENSEMBLES_AJUSTES, n_champs=N_CHAMPS_AJUSTES,
                graine_ajustement=GRAINE_AJUSTEMENT, dernier_champ=N_CHAMPS_AJUSTES - 1,
                entetes_ensembles=" | ".join(remplir("entete_ensemble", numero=e + 1)
                                             for e in range(N_ENSEMBLES_AJUSTES)),
                alignements_ensembles=" | ".join(["---:"] * N_ENSEMBLES_AJUSTES),
                table_recuperation="\n".join(rangees), dedans=dedans, total=total,
                pourcentage=f"{100 * dedans / total:.0f}",
                hors_la_plupart=remplir("hors_la_plupart", liste="; ".join(rates)) if rates else "",
                avertissements_ajustements=(remplir("avertissements_ajustements",
                                                    liste="\n".join(avertissements))
                                            if avertissements else ""))


# The calibration table, reduced: the first N_ENSEMBLES_CALIBRAGE ensembles of each
# hidden set in stacks of eight fields (the full table: python3 -m
# cascade.calibration_ajustement, pasted in the template).
N_ENSEMBLES_CALIBRAGE = 2


def _valeurs_calibrage() -> dict:
    """The reduced calibration table and its totals."""
    resultats = calibrage.mesurer(N_ENSEMBLES_CALIBRAGE, observations=[0])
    r = calibrage.resumer(resultats)
    return dict(table_calibrage="\n".join(calibrage.lignes_table(resultats)),
                n_ensembles_calibrage=N_ENSEMBLES_CALIBRAGE, graine_calibrage=calibrage.GRAINE_CALIBRATION,
                calibrage_dedans=r.dedans, calibrage_total=r.total,
                calibrage_pourcentage=f"{100 * r.couverture:.1f}", calibrage_erreur=f"{100 * r.erreur:.1f}",
                calibrage_mediocres=r.mediocres, calibrage_ajustements=r.fits)


# The worked calibration: one observed field, its fit, a field simulated with the fitted
# law, both analysed alike.
OBSERVATION = (2, 2, 1 / 256, 1 / 256, 1, [-0.1, 0.2, 1.0], 2, 0)
GRAINE_OBSERVATION, GRAINE_REPRISE = 4242, 4243
ORDRES_CALIBRATION = np.array([0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 2.5, 3.0])
PLAGE_CALIBRATION = [4 / 256, 1 / 8]


def _tracer_spectres(ax, A, B):
    """The power spectra of an observed field's analysis A and a simulated one's B."""
    for analyse, style, texte in ((A, "C0", "observed"), (B, "C1", "simulated")):
        garde = (analyse.k > 0) & (analyse.E > 0)
        ax.loglog(analyse.k[garde], analyse.E[garde], color=style, linewidth=1,
                  label=f"{texte}, β = {analyse.beta:.3f} ± {analyse.erreur_beta:.3f}")
    ax.set(xlabel="wavenumber k", ylabel="spectrum E(k)", title="power spectra")
    ax.legend(fontsize=8)


def _valeurs_calibration(dossier: Path) -> dict:
    """The worked calibration: the figure, and the placeholders of its section."""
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
    _tracer_spectres(droite, A, B)
    fig.savefig(dossier / "analyse" / "calibration.png", dpi=100)

    noms = NOMS_PARAMETRES[type_loi]
    ajustes = ", ".join(f"{n} = {a.parametres_loi[j]:.4f}" +
                        (f" ± {a.erreurs[j]:.4f}" if a.erreurs[j] > 0 else " (tied)")
                        for j, n in enumerate(noms) if n is not None)
    table = "\n".join(f"| {v:g} | {A.K[i]:.4f} ± {A.erreur_K[i]:.4f} | {B.K[i]:.4f} ± "
                      f"{B.erreur_K[i]:.4f} | {Kn[i]:.4f} |" for i, v in enumerate(q))
    return dict(mu=f"{vrais[0]:g}", sigma2=f"{vrais[1]:g}", densite=f"{vrais[2]:g}",
                graine_observation=GRAINE_OBSERVATION, graine_reprise=GRAINE_REPRISE,
                ajustes=ajustes, ordres=", ".join(f"{v:g}" for v in a.ordres),
                residu=f"{a.residu:.3f}", seuil_residu=f"{a.seuil_residu:.3f}",
                avertissements="\n".join(remplir("avertissement_calibration", texte=t)
                                          for t in avertissements),
                table_calibration=table,
                beta_observe=f"{A.beta:.3f}", erreur_beta_observe=f"{A.erreur_beta:.3f}",
                beta_simule=f"{B.beta:.3f}", erreur_beta_simule=f"{B.erreur_beta:.3f}",
                beta_theorique_observe=f"{A.beta_theorique:.3f}",
                beta_theorique_simule=f"{B.beta_theorique:.3f}")


# The natural field: the sample elevation model of matplotlib's data (Debian package
# python-matplotlib-data), analysed and fitted with H free on square nodes of 1/256.
CHEMIN_TERRAIN = Path("/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz")
DX_TERRAIN = 1 / 256
ORDRES_TERRAIN = np.array([0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 2.5, 3.0])
GRAINE_TERRAIN = 4300


def _ecart_en_erreurs(a: float, ea: float, b: float, eb: float) -> float:
    return abs(a - b) / math.sqrt(ea * ea + eb * eb)


def _accord(nom: str, a: float, ea: float, b: float, eb: float) -> str:
    """A sentence on two estimates with their errors: within two combined errors or not."""
    n = _ecart_en_erreurs(a, ea, b, eb)
    verdict = "within two: they agree" if n <= 2 else "more than two: they differ"
    return (f"{nom}: {a:.3f} ± {ea:.3f} observed, {b:.3f} ± {eb:.3f} simulated, "
            f"{n:.1f} combined errors apart ({verdict})")


def _valeurs_terrain(dossier: Path) -> dict:
    """The natural field's section (or the text saying its data are missing)."""
    if not CHEMIN_TERRAIN.is_file():
        return dict(terrain=remplir("terrain_absent", chemin_terrain=str(CHEMIN_TERRAIN)))
    z = np.load(CHEMIN_TERRAIN)["elevation"].astype(float)
    dx, q = DX_TERRAIN, ORDRES_TERRAIN
    A = analyser(z, dx, ordres=q, H=np.nan)
    ajustements = {loi: _ajuster_H_libre(z, dx, loi) for loi in sorted(TABLE_LOIS)}
    # The law fitted below: the fewest warnings, then the smallest residual.
    loi = min(ajustements, key=lambda k: (len(ajustements[k][1]), ajustements[k][0].residu))
    a, avertissements = ajustements[loi]
    ny, nx = z.shape
    sim = simuler((nx - 1) * dx, (ny - 1) * dx, dx, dx, loi, list(a.parametres_loi), 2, 0,
                  graine=GRAINE_TERRAIN, H=a.H).Qr
    if sim.shape != z.shape:
        raise RuntimeError("le champ simule n'a pas la taille du modele de terrain !")
    B = analyser(sim, dx, ordres=q, H=np.nan)
    # The simulated flux read at the H the simulation was made with, which sets apart
    # the bias of the estimated H from that of the law.
    B_tenu = analyser(sim, dx, ordres=q, H=a.H)
    t = theorie((nx - 1) * dx, (ny - 1) * dx, dx, dx, loi, list(a.parametres_loi), 2, 0,
                q=np.append(q, 1.0), H=a.H)
    Kn = t.K[:-1] - q * t.K[-1]

    largeur, hauteur = TAILLES_IMAGES["analyse/terrain.png"]
    fig = Figure(figsize=(largeur / 100, hauteur / 100), dpi=100, layout="constrained")
    FigureCanvasAgg(fig)
    (haut_g, haut_d), (bas_g, bas_d) = fig.subplots(2, 2)
    for ax, champ, titre in ((haut_g, z, "elevation model"),
                             (haut_d, sim, f"simulated, law {loi}, H = {a.H:.3f}")):
        im = ax.imshow((champ - champ.mean()) / champ.std(), cmap="terrain", vmin=-3, vmax=3)
        ax.set_title(titre, fontsize=9)
        ax.set_xticks([])
        ax.set_yticks([])
    fig.colorbar(im, ax=haut_d, shrink=0.8, label="(field - mean) / std")
    _tracer_spectres(bas_g, A, B)
    bas_d.errorbar(q, A.K, yerr=A.erreur_K, fmt="o", markersize=4, capsize=2, label="observed flux")
    bas_d.errorbar(q, B.K, yerr=B.erreur_K, fmt="s", markersize=4, capsize=2, label="simulated flux")
    bas_d.plot(q, Kn, "r-", linewidth=1, label="theory of the fitted law")
    bas_d.axvspan(a.ordres[0], a.ordres[-1], color="0.92", label="orders fitted")
    bas_d.set(xlabel="order q", ylabel="K(q)", title="moment scaling function of the flux")
    bas_d.legend(fontsize=8)
    fig.savefig(dossier / "analyse" / "terrain.png", dpi=100)

    lignes_lois = []
    for k, (ak, textes) in ajustements.items():
        lignes_lois.append(remplir("loi_terrain", loi=k, ajustes=_parametres_ajustes(k, ak),
                                   residu=f"{ak.residu:.3f}", seuil=f"{ak.seuil_residu:.3f}",
                                   n_avertissements=len(textes)))
    sans = [k for k, (_, textes) in ajustements.items() if not textes]
    if sans == [loi]:
        choix = f"Law {loi} is the only one whose fit gives no warning: it is the law fitted below."
    else:
        choix = (f"Law {loi} has the fewest warnings ({len(avertissements)}) and, among those, "
                 f"the smallest residual: it is the law fitted below.")
    choix += (f" It gives {_parametres_ajustes(loi, a)}, H = {a.H:.3f} ± {a.erreur_H:.3f}, over the "
              f"orders {', '.join(f'{v:g}' for v in a.ordres)}, with chi2/ddl = {a.residu:.3f} "
              f"(its 0.99 quantile {a.seuil_residu:.3f}); the simulation takes that law and H on "
              f"the model's grid, seed {GRAINE_TERRAIN}.")
    table = "\n".join(f"| {v:g} | {A.K[i]:.4f} ± {A.erreur_K[i]:.4f} | {B.K[i]:.4f} ± "
                      f"{B.erreur_K[i]:.4f} | {B_tenu.K[i]:.4f} ± {B_tenu.erreur_K[i]:.4f} | "
                      f"{Kn[i]:.4f} |" for i, v in enumerate(q))
    loin_tenu = [i for i in range(len(q))
                 if _ecart_en_erreurs(A.K[i], A.erreur_K[i], B_tenu.K[i], B_tenu.erreur_K[i]) > 2]
    ajustes_K = [i for i, v in enumerate(q) if a.ordres[0] - 1e-12 <= v <= a.ordres[-1] + 1e-12]
    loin = [i for i in range(len(q))
            if _ecart_en_erreurs(A.K[i], A.erreur_K[i], B.K[i], B.erreur_K[i]) > 2]
    bilan = (f"K(q) of the flux: over the orders fitted ({q[ajustes_K[0]]:g} to {q[ajustes_K[-1]]:g}) "
             f"the simulated field's K lies within two combined errors of the observed one at "
             f"{sum(1 for i in ajustes_K if i not in loin)} of {len(ajustes_K)} orders, and at "
             f"{len(q) - len(loin)} of all {len(q)}"
             + (f" (not at q = {', '.join(f'{q[i]:g}' for i in loin)})" if loin else "")
             + f"; read at the H it was made with, at {len(q) - len(loin_tenu)} of {len(q)}"
             + (f" (not at q = {', '.join(f'{q[i]:g}' for i in loin_tenu)})" if loin_tenu else "")
             + f": its own H estimated {B.H - a.H:+.3f} from the one it was made with, the flux"
             f" read through that estimate keeps part of the integration and its K comes out"
             f" {'lower' if B.K[-1] < B_tenu.K[-1] else 'higher'}. "
             + _accord("H", A.H, A.erreur_H, B.H, B.erreur_H) + "; "
             + _accord("beta", A.beta, A.erreur_beta, B.beta, B.erreur_beta)
             + f"; the fitted law's theory gives beta = 1 + 2H - Kn(2) = {t.beta:.3f}"
             + (f", far from the elevations' own {A.beta:.3f}: a spectrum that steep needs"
                f" an H near {(A.beta - 1 + Kn[list(q).index(2.0)]) / 2:.2f} by the same relation, "
                f"where the Haar fluctuations give {A.H:.3f} and integrer_champ takes H below 1."
                if _ecart_en_erreurs(A.beta, A.erreur_beta, t.beta, 0.0) > 2 else ".")
             )
    return dict(terrain=remplir(
        "terrain", chemin_terrain=str(CHEMIN_TERRAIN), ny_terrain=ny, nx_terrain=nx,
        z_min=f"{z.min():g}", z_max=f"{z.max():g} m",
        ordres_terrain=", ".join(f"{v:g}" for v in q), loi_terrain=loi,
        x_max_terrain=nx - 1, y_max_terrain=ny - 1, graine_terrain=GRAINE_TERRAIN,
        beta_terrain=f"{A.beta:.3f}", erreur_beta_terrain=f"{A.erreur_beta:.3f}",
        H_terrain=f"{A.H:.3f}", erreur_H_terrain=f"{A.erreur_H:.3f}",
        alpha_terrain=f"{A.alpha:.3f}", erreur_alpha_terrain=f"{A.erreur_alpha:.3f}",
        C1_terrain=f"{A.C1:.4f}", erreur_C1_terrain=f"{A.erreur_C1:.4f}",
        table_lois_terrain="\n".join(lignes_lois), choix_terrain=choix,
        n_avertissements_choisie=len(avertissements) or "none",
        avertissements_terrain="\n".join(remplir("avertissement_terrain", loi=k, texte=m)
                                         for k, (_, textes) in ajustements.items() for m in textes),
        table_terrain=table, H_simule=f"{B.H:.3f}", erreur_H_simule=f"{B.erreur_H:.3f}",
        H_ajuste=f"{a.H:.3f}", beta_simule_terrain=f"{B.beta:.3f}",
        erreur_beta_simule_terrain=f"{B.erreur_beta:.3f}", beta_theorie_terrain=f"{t.beta:.3f}",
        bilan_terrain=bilan))


def _ajuster_H_libre(champ, dx, type_loi):
    """cascade.ajuster on the disc with its defaults and H free, its warnings as texts."""
    with warnings.catch_warnings(record=True) as averti:
        warnings.simplefilter("always")
        a = ajuster(champ, dx, type_loi, 2, H=np.nan)
    return a, [str(w.message) for w in averti]


def _parametres_ajustes(type_loi: int, a) -> str:
    """The fitted parameters with their errors ("tied" for an error of 0)."""
    return ", ".join(f"{n} = {a.parametres_loi[j]:.4g}" +
                     (f" ± {a.erreurs[j]:.2g}" if a.erreurs[j] > 0 else " (tied)")
                     for j, n in enumerate(NOMS_PARAMETRES[type_loi]) if n is not None)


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
    valeurs_calibrage = _valeurs_calibrage()
    print(f"calibration table ({time.monotonic() - debut:.0f} s)", file=journal)
    table_H = _validation_H()
    print(f"table of H ({time.monotonic() - debut:.0f} s)", file=journal)

    valeurs = {}
    for partie in (_valeurs_parametres(part_non_nulle, f_zoom, moyenne_zoom, erreur_zoom),
                   _valeurs_validation(resultats, petites), _valeurs_H(table_H),
                   _valeurs_recuperation(recuperation), valeurs_calibrage,
                   _valeurs_calibration(dossier), _valeurs_terrain(dossier)):
        for cle, valeur in partie.items():
            if valeurs.setdefault(cle, valeur) != valeur:
                raise ValueError(f"deux valeurs pour {cle} dans la page !")
    page = remplir("page", **valeurs)
    (dossier / "analyse.md").write_text(page.rstrip("\n") + "\n", encoding="utf-8")
    print(f"page written in {time.monotonic() - debut:.0f} s", file=journal)
    return resultats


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
