"""The downscaling page: seeded truths, their block means as coarse fields, members of
desagreger_champ in each conservation mode (true and fitted law) and a RainFARM-style
downscaler beside them, each measure compared with the truths' within a tolerance
from the ensembles' spread.

    CASCADE_THREADS=4 python3 -m cascade.page_desagregation doc

writes doc/desagregation.md and its images doc/desagregation/*.png from the template
page_desagregation.md beside this file (the prose, with placeholders {{NAME}} that the
computation fills; every placeholder must be given and nothing else). Every number
comes from seeded calls, the same at any thread count.
"""
import argparse
import re
import sys
import time
from pathlib import Path
from typing import Dict, List, NamedTuple

import numpy as np

from . import _plugins
from .fonctions import theorie

__all__ = ["generer_page", "Verdict", "TAILLES_IMAGES", "verite", "blocs", "facon_rainfarm",
           "coutures", "spectre", "K_du_rapport"]

# The ensembles: M_VERITES truths per law and facteur (seeds GRAINE_VERITE + k), each
# downscaled once per mode with the true law (seeds GRAINE_MEMBRE + k), once in
# 'cellule' with the law fitted from its coarse field, and once by the RainFARM-style
# downscaler (seeds GRAINE_RAINFARM + k).
M_VERITES = 16
GRAINE_VERITE, GRAINE_MEMBRE, GRAINE_RAINFARM = 1000, 2000, 5000
LOIS = (("law 1, [-0.1 0.2 1]", 1, (-0.1, 0.2, 1.0)),
        ("law 3, [0.6 0 1]", 3, (0.6, 0.0, 1.0)),
        ("law 4, [1.6 0.1 1]", 4, (1.6, 0.1, 1.0)))
# Facteur and the fine side in cells (the truth's grid, the largest pulse its side).
FACTEURS = ((4, 256), (16, 512), (64, 512))
R_MAX = 16.0  # in coarse cells, the plug-in's default
ORDRES_K = (1.5, 2.0, 3.0)
QUANTILES = (50.0, 90.0, 99.0, 99.9)
# Tolerance: this many standard errors of the difference of the two ensembles' means.
N_ERREURS = 3.0
# 'cellule' keeps every block mean to rounding.
TOLERANCE_CELLULE = 1e-12
LOI_SECHE = (3, (0.0, 0.0, 0.05))
TAILLES_IMAGES = {"desagregation/membres.png": (720, 480)}


class Verdict(NamedTuple):
    """One row of a comparison table: the method and the measures it misses."""
    table: str
    methode: str
    manques: tuple

    @property
    def reussi(self) -> bool:
        return not self.manques


def verite(n_fin: int, graine: int, type_loi: int = 1, parametres=(-0.1, 0.2, 1.0)):
    """A seeded fine simulation of n_fin^2 nodes over the unit square, largest pulse 1."""
    dx = 1.0 / n_fin
    Qr, _, _ = _plugins.appeler("simuler_fenetre", [[1, 1, n_fin, n_fin], graine, (n_fin - 1) * dx,
                                                    (n_fin - 1) * dx, dx, dx, type_loi,
                                                    list(parametres), 2, 0], 3)
    return Qr


def blocs(F, f):
    n = F.shape[0] // f
    return F.reshape(n, f, -1, f).mean(axis=(1, 3))


def _rapport(F, C, f):
    """F over its coarse field repeated over the blocks, on the wet blocks."""
    Cf = np.kron(C, np.ones((f, f)))
    return np.where(Cf > 0, F / np.where(Cf > 0, Cf, 1.0), np.nan)


def K_du_rapport(F, C, f, ordres=ORDRES_K):
    """K(q) of F/C from the slope of the q-th moment of box means over sides 1 to f/2
    fine cells (wet blocks only, the ratio at unit mean)."""
    R = _rapport(F, C, f)
    R = R / np.nanmean(R)
    cotes = [c for c in (1, 2, 4, 8, 16, 32) if c <= f // 2]
    K = []
    for q in ordres:
        m = [np.nanmean(blocs(R, c) ** q) for c in cotes]
        K.append(-np.polyfit(np.log(cotes), np.log(m), 1)[0])
    return K


def coutures(F, f):
    """The mean squared jump across coarse borders over that inside cells."""
    dy = np.diff(F, axis=0) ** 2
    dx = np.diff(F, axis=1) ** 2
    by = (np.arange(F.shape[0] - 1) + 1) % f == 0
    bx = (np.arange(F.shape[1] - 1) + 1) % f == 0
    bord = np.concatenate([dy[by].ravel(), dx[:, bx].ravel()])
    dedans = np.concatenate([dy[~by].ravel(), dx[:, ~bx].ravel()])
    return bord.mean() / dedans.mean()


def spectre(F):
    """The angle-averaged power spectrum of F (square), by integer wavenumber bands."""
    n = F.shape[0]
    P = np.abs(np.fft.fft2(F - F.mean())) ** 2
    k = np.sqrt(np.add.outer(np.fft.fftfreq(n) ** 2, np.fft.fftfreq(n) ** 2)) * n
    bandes = np.arange(1, n // 2)
    return bandes, np.array([P[(k >= b) & (k < b + 1)].mean() for b in bandes])


def pente_spectre(F, k_min=1):
    """The slope beta of P(k) ~ k^-beta over the bands from k_min."""
    k, p = spectre(F)
    garde = k >= k_min
    return -np.polyfit(np.log(k[garde]), np.log(p[garde]), 1)[0]


def facon_rainfarm(C, f, graine):
    """The RainFARM-style member of C at factor f, conserved per cell: a Gaussian field
    whose spectrum is C's power law extended to the small scales, random phases,
    exponentiated at unit variance, each block divided by its mean times its cell."""
    rng = np.random.default_rng(graine)
    n = C.shape[0] * f
    beta = pente_spectre(C)
    k = np.sqrt(np.add.outer(np.fft.fftfreq(n) ** 2, np.fft.fftfreq(n) ** 2)) * n
    k[0, 0] = 1.0
    amplitude = k ** (-beta / 2)
    amplitude[0, 0] = 0.0
    phases = np.exp(2j * np.pi * rng.random((n, n)))
    g = np.real(np.fft.ifft2(amplitude * phases))
    g = g / g.std()
    F = np.exp(g)
    return F / np.kron(blocs(F, f), np.ones((f, f))) * np.kron(C, np.ones((f, f)))


def desagreger(C, f, type_loi, parametres, mode, graine):
    """One member and the law's parameters used (parametres None: fitted)."""
    F, p = _plugins.appeler("desagreger_champ", [C, 1.0, f, type_loi,
                                                 [] if parametres is None else list(parametres),
                                                 2, 0, [], graine, mode, [], R_MAX], 2)
    return F, np.ravel(p)


def mesures(F, C, f):
    """The measures of one field against its coarse field."""
    R = _rapport(F, C, f)
    humides = C > 0
    erreur = float(np.max(np.abs(blocs(F, f)[humides] / C[humides] - 1)))
    valeurs = {"erreur": erreur}
    for q, k in zip(ORDRES_K, K_du_rapport(F, C, f)):
        valeurs[f"K({q:g})"] = k
    for p, v in zip(QUANTILES, np.nanpercentile(R, QUANTILES)):
        valeurs[f"q{p:g}"] = v
    valeurs["pente"] = pente_spectre(F, F.shape[0] // (2 * f))
    valeurs["coutures"] = coutures(F, f)
    return valeurs


METHODES = ("truth", "cellule", "lisse", "globale", "cellule, fitted law", "RainFARM-style")
COMPARES = tuple(f"K({q:g})" for q in ORDRES_K) + tuple(f"q{p:g}" for p in QUANTILES) + \
    ("pente", "coutures")


def _moyenne_erreur(v):
    v = np.asarray(v, np.float64)
    return v.mean(), v.std(ddof=1) / np.sqrt(v.size)


def mesurer_cas(nom_loi, type_loi, parametres, f, n_fin):
    """The ensembles of one law and facteur: the measures by method, the fitted laws."""
    par_methode = {m: [] for m in METHODES}
    ajustees = []
    for k in range(M_VERITES):
        V = verite(n_fin, GRAINE_VERITE + k, type_loi, parametres)
        C = blocs(V, f)
        champs = {"truth": V, "RainFARM-style": facon_rainfarm(C, f, GRAINE_RAINFARM + k)}
        for mode, nom in ((1, "cellule"), (2, "lisse"), (3, "globale")):
            champs[nom], _ = desagreger(C, f, type_loi, parametres, mode, GRAINE_MEMBRE + k)
        champs["cellule, fitted law"], p = desagreger(C, f, type_loi, None, 1, GRAINE_MEMBRE + k)
        ajustees.append(p)
        for m in METHODES:
            par_methode[m].append(mesures(champs[m], C, f))
    return par_methode, np.array(ajustees)


def _fmt(m, e):
    return f"{m:.3g} ± {e:.2g}"


def table_cas(titre, type_loi, parametres, f, par_methode):
    """The table's rows and the verdicts of one law and facteur."""
    t = theorie(1, 1, 1.0 / 512, 1.0 / 512, type_loi, list(parametres), 2, 0,
                q=list(ORDRES_K) + [1.0])
    K_theorie = [t.K[i] - q * t.K[-1] for i, q in enumerate(ORDRES_K)]
    stats = {m: {c: _moyenne_erreur([x[c] for x in par_methode[m]]) for c in par_methode[m][0]}
             for m in METHODES}
    lignes, verdicts = [], []
    ligne = ["theory", "", *(f"{k:.3g}" for k in K_theorie)] + [""] * (len(COMPARES) - 3) + [""]
    lignes.append("| " + " | ".join(ligne) + " |")
    for m in METHODES:
        s = stats[m]
        manques = []
        if m != "truth":
            for c in COMPARES:
                ecart = abs(s[c][0] - stats["truth"][c][0])
                if not ecart <= N_ERREURS * np.hypot(s[c][1], stats["truth"][c][1]):
                    manques.append(c)
            if m.startswith("cellule") and not max(x["erreur"] for x in par_methode[m]) <= TOLERANCE_CELLULE:
                manques.insert(0, "erreur")
            verdicts.append(Verdict(titre, m, tuple(manques)))
        erreur = f"{max(x['erreur'] for x in par_methode[m]):.2g}"
        cellules = [m, erreur] + [_fmt(*s[c]) for c in COMPARES]
        cellules.append("" if m == "truth" else ("yes" if not manques else "misses " + ", ".join(manques)))
        lignes.append("| " + " | ".join(cellules) + " |")
    return "\n".join(lignes), verdicts


def table_resume(verdicts):
    """Per method and measure, the cases within tolerance out of the cases compared."""
    par_methode = {}
    for v in verdicts:
        if v.table != "dry fraction":
            par_methode.setdefault(v.methode, []).append(v)
    noms = [c.replace("pente", "spectral slope").replace("coutures", "seam statistic")
            for c in COMPARES]
    lignes = ["| method | " + " | ".join(noms) + " | all measures |",
              "|---" * (len(COMPARES) + 2) + "|"]
    for m, vs in par_methode.items():
        cellules = [f"{sum(c not in v.manques for v in vs)}/{len(vs)}" for c in COMPARES]
        cellules.append(f"{sum(v.reussi for v in vs)}/{len(vs)}")
        lignes.append(f"| {m} | " + " | ".join(cellules) + " |")
    return "\n".join(lignes)


def table_ajustements(resultats):
    lignes = []
    for (nom, type_loi, parametres, f, n_fin), ajustees in resultats:
        a, e = ajustees.mean(axis=0), ajustees.std(axis=0, ddof=1) / np.sqrt(len(ajustees))
        lignes.append(f"| {nom} | {f} | {n_fin // f}² | " +
                      " | ".join(f"{p:g} / {_fmt(m, s)}" for p, m, s in zip(parametres, a, e)) + " |")
    return "\n".join(lignes)


def table_seche():
    """The dry fraction under law 3 with W0 = 0, truths against 'cellule' members."""
    type_loi, parametres = LOI_SECHE
    f, n_fin = 16, 256
    vraies, membres, plats = [], [], []
    for k in range(M_VERITES):
        V = verite(n_fin, GRAINE_VERITE + k, type_loi, parametres)
        C = blocs(V, f)
        F, _ = desagreger(C, f, type_loi, parametres, 1, GRAINE_MEMBRE + k)
        vraies.append(np.mean(V == 0))
        membres.append(np.mean(F == 0))
        Fb = F.reshape(C.shape[0], f, C.shape[1], f)
        plat = (Fb.max(axis=(1, 3)) == Fb.min(axis=(1, 3))) & (C > 0)
        plats.append(plat.sum() / max(1, (C > 0).sum()))
    v, m = _moyenne_erreur(vraies), _moyenne_erreur(membres)
    ok = abs(v[0] - m[0]) <= N_ERREURS * np.hypot(v[1], m[1])
    ligne = (f"| {parametres[2]:g} | {_fmt(*v)} | {_fmt(*m)} | {100 * np.mean(plats):.0f} % | "
             f"{'yes' if ok else 'no'} |")
    return ligne, Verdict("dry fraction", "cellule", () if ok else ("seche",))


def image(chemin, n_fin=256, f=16):
    """Coarse field, truth, three members (cellule) in log scale, and the spectra."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    type_loi, parametres = LOIS[0][1], LOIS[0][2]
    V = verite(n_fin, GRAINE_VERITE, type_loi, parametres)
    C = blocs(V, f)
    membres = [desagreger(C, f, type_loi, parametres, 1, GRAINE_MEMBRE + k)[0] for k in range(3)]
    R = facon_rainfarm(C, f, GRAINE_RAINFARM)
    champs = [("coarse field C", np.kron(C, np.ones((f, f)))), ("truth", V)] + \
             [(f"member {k + 1} (cellule)", m) for k, m in enumerate(membres)]
    bas, haut = np.log10(np.percentile(V, 1)), np.log10(np.percentile(V, 99.9))
    figure = Figure(figsize=(12, 8))
    FigureCanvasAgg(figure)
    axes = figure.subplots(2, 3)
    for a, (titre, F) in zip(axes.ravel(), champs):
        a.imshow(np.log10(F), origin="lower", vmin=bas, vmax=haut, cmap="viridis")
        a.set_title(titre)
        a.set_xticks([])
        a.set_yticks([])
    a = axes.ravel()[-1]
    for nom, F, style in [("truth", V, "k-"), ("member 1", membres[0], "C0-"),
                          ("member 2", membres[1], "C0--"), ("RainFARM-style", R, "C3-")]:
        k, p = spectre(F)
        a.loglog(k, p, style, label=nom)
    a.axvline(n_fin / f / 2, color="grey", lw=0.8)
    a.set_xlabel("wavenumber (cycles per field)")
    a.set_title("spectra (grey: coarse Nyquist)")
    a.legend(fontsize=8)
    figure.suptitle(f"{n_fin // f}^2 -> {n_fin}^2 (facteur {f}), {LOIS[0][0]}, log10 scale")
    figure.tight_layout()
    figure.savefig(chemin, dpi=60)


# The worked example: a seeded truth of law 1 at 1 km over 512 km, its 16 km block
# means as a user's coarse rainfall file, 20 members by the command line.
EXEMPLE_LOI = (1, (-0.1, 0.2, 1.0))
EXEMPLE_N_FIN, EXEMPLE_FACTEUR, EXEMPLE_MEMBRES, EXEMPLE_GRAINE = 512, 16, 20, 7
EXEMPLE_MOYENNE = 2.0  # mm h-1, the truth's mean
EXEMPLE_COMMANDE = ("python3 -m cascade desagreger --entree grossier.nc --variable pr "
                    f"--facteur {EXEMPLE_FACTEUR} --membres {EXEMPLE_MEMBRES} "
                    f"--graine {EXEMPLE_GRAINE} --sortie fin.nc")
TAILLES_IMAGES["desagregation/exemple.png"] = (720, 480)


def ecrire_grossier(chemin, C, D):
    """C as a user's coarse file: pr (y, x) in mm h-1 on projected coordinates in km,
    the cells' centres, CF attributes."""
    import xarray as xr
    ny, nx = C.shape
    y = (np.arange(ny) + 0.5) * D
    x = (np.arange(nx) + 0.5) * D
    pr = xr.DataArray(C, dims=("y", "x"), name="pr",
                      coords={"y": ("y", y, {"units": "km", "standard_name": "projection_y_coordinate",
                                             "axis": "Y"}),
                              "x": ("x", x, {"units": "km", "standard_name": "projection_x_coordinate",
                                             "axis": "X"})},
                      attrs={"units": "mm h-1", "standard_name": "rainfall_rate",
                             "long_name": "rainfall rate"})
    xr.Dataset({"pr": pr}, attrs={"Conventions": "CF-1.8",
                                  "title": "coarse rainfall, block means of a seeded truth"}
               ).to_netcdf(chemin)


def exemple(chemin_image):
    """Runs the worked example in a temporary folder; returns its placeholders."""
    import os
    import subprocess
    import tempfile
    import xarray as xr
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    type_loi, parametres = EXEMPLE_LOI
    n, f = EXEMPLE_N_FIN, EXEMPLE_FACTEUR
    V = EXEMPLE_MOYENNE * verite(n, GRAINE_VERITE, type_loi, parametres)
    C = blocs(V, f)
    D = float(f)  # km: fine cells of 1 km
    with tempfile.TemporaryDirectory() as travail:
        ecrire_grossier(Path(travail) / "grossier.nc", C, D)
        environnement = dict(os.environ)
        subprocess.run([sys.executable, "-m", "cascade", *EXEMPLE_COMMANDE.split()[3:],
                        "--sans-progression"], cwd=travail, env=environnement, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with xr.open_dataset(Path(travail) / "fin.nc") as fin:
            membres = fin["pr"].values  # membre, y, x
            parametres_ajustes = np.ravel(fin.attrs["parametres_loi"])
    erreur = max(float(np.max(np.abs(blocs(F, f) / C - 1))) for F in membres)
    K_membres = np.array([K_du_rapport(F, C, f) for F in membres])
    K_verite = K_du_rapport(V, C, f)
    coutures_membres = np.array([coutures(F, f) for F in membres])
    # The picture: coarse, truth, three members, the spectra.
    figure = Figure(figsize=(12, 8))
    FigureCanvasAgg(figure)
    axes = figure.subplots(2, 3)
    champs = [("coarse file grossier.nc, pr", np.kron(C, np.ones((f, f)))), ("truth", V)] + \
             [(f"fin.nc member {m} (seed {EXEMPLE_GRAINE + m})", membres[m]) for m in range(3)]
    bas, haut = np.log10(np.percentile(V, 1)), np.log10(np.percentile(V, 99.9))
    for a, (titre, F) in zip(axes.ravel(), champs):
        a.imshow(np.log10(F), origin="lower", vmin=bas, vmax=haut, cmap="viridis",
                 extent=(0, n, 0, n))
        a.set_title(titre, fontsize=10)
    a = axes.ravel()[-1]
    k, p_verite = spectre(V)
    spectres = np.array([spectre(F)[1] for F in membres])
    a.loglog(k, p_verite, "k-", label="truth")
    a.loglog(k, spectres.mean(axis=0), "C0-", label=f"mean of {len(membres)} members")
    a.fill_between(k, spectres.min(axis=0), spectres.max(axis=0), color="C0", alpha=0.25,
                   label="members' range")
    a.loglog(k, spectre(np.kron(C, np.ones((f, f))))[1], "C1:", label="coarse, by blocks")
    a.axvline(n / f / 2, color="grey", lw=0.8)
    a.set_xlabel("wavenumber (cycles per 512 km)")
    a.set_title("spectra (grey: coarse Nyquist)", fontsize=10)
    a.legend(fontsize=8)
    figure.suptitle(f"pr: {n // f}^2 cells of 16 km -> {n}^2 cells of 1 km, law fitted from the "
                    "coarse file, log10 scale")
    figure.tight_layout()
    figure.savefig(chemin_image, dpi=60)
    km, ke = _moyenne_erreur(K_membres[:, 1])
    cm, ce = _moyenne_erreur(coutures_membres)
    return {"exemple_commande": EXEMPLE_COMMANDE,
            "exemple_parametres": " ".join(f"{v:.3g}" for v in parametres_ajustes),
            "exemple_erreur": f"{erreur:.2g}",
            "exemple_K2": _fmt(km, ke), "exemple_K2_verite": f"{K_verite[1]:.3g}",
            "exemple_coutures": _fmt(cm, ce)}


_PLACE = re.compile(r"\{\{(\w+)\}\}")


def remplir(**valeurs) -> str:
    """The template (after its leading comment) with every placeholder filled; every
    placeholder must be given, and nothing else."""
    texte = (Path(__file__).resolve().parent / "page_desagregation.md").read_text(encoding="utf-8")
    texte = texte.split("-->\n", 1)[1].lstrip("\n")
    attendus = set(_PLACE.findall(texte))
    if attendus != set(valeurs):
        raise ValueError(f"le modele attend {sorted(attendus)}, pas {sorted(valeurs)} !")
    return _PLACE.sub(lambda m: str(valeurs[m.group(1)]), texte)


def generer_page(dossier, journal=sys.stderr) -> List[Verdict]:
    """Writes desagregation.md and desagregation/*.png into dossier; returns the verdicts."""
    dossier = Path(dossier)
    (dossier / "desagregation").mkdir(parents=True, exist_ok=True)
    debut = time.monotonic()
    tables, verdicts, ajustements = [], [], []
    for nom, type_loi, parametres in LOIS:
        for f, n_fin in FACTEURS:
            par_methode, ajustees = mesurer_cas(nom, type_loi, parametres, f, n_fin)
            titre = f"{nom}, facteur {f}, {n_fin}² fine"
            corps, v = table_cas(titre, type_loi, parametres, f, par_methode)
            verdicts += v
            ajustements.append(((nom, type_loi, parametres, f, n_fin), ajustees))
            tables.append(f"**{titre}** ({n_fin // f}² coarse cells)\n\n"
                          "| method | max rel. error of block means | " +
                          " | ".join(COMPARES).replace("pente", "spectral slope").replace(
                              "coutures", "seam statistic") + " | within tolerance |\n" +
                          "|---" * (len(COMPARES) + 3) + "|\n" + corps)
            print(f"{titre} ({time.monotonic() - debut:.0f} s)", file=journal)
    seche, v = table_seche()
    verdicts.append(v)
    image(dossier / "desagregation" / "membres.png")
    valeurs_exemple = exemple(dossier / "desagregation" / "exemple.png")
    valeurs = {"m_verites": M_VERITES, "n_erreurs": f"{N_ERREURS:g}",
               "tables": "\n\n".join(tables), "table_ajustements": table_ajustements(ajustements),
               "table_seche": seche,
               "tolerance_cellule": f"{TOLERANCE_CELLULE:g}",
               "reussis": sum(v.reussi for v in verdicts), "verdicts": len(verdicts),
               "table_resume": table_resume(verdicts),
               **valeurs_exemple}
    page = remplir(**valeurs)
    (dossier / "desagregation.md").write_text(page.rstrip("\n") + "\n", encoding="utf-8")
    print(f"page written in {time.monotonic() - debut:.0f} s", file=journal)
    return verdicts


def main(argv=None) -> int:
    analyseur = argparse.ArgumentParser(
        prog="python3 -m cascade.page_desagregation",
        description="Writes the downscaling page desagregation.md and its images.")
    analyseur.add_argument("dossier", nargs="?", default=".")
    args = analyseur.parse_args(argv)
    generer_page(args.dossier)
    return 0


if __name__ == "__main__":
    sys.exit(main())
