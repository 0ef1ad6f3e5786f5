"""Downscaling measured against seeded truths, beside a RainFARM-style downscaler, and
timed: the tables of doc/desagregation.md.

    PYTHONPATH=build/python python3 bench/banc_desagregation.py [--membres M] [--temps] [--image PNG]

The truth is a seeded fine simulation (a window of the whole grid, largest pulse the
domain's side); its block means are the coarse field C. Each truth is downscaled once
per mode with the true law (r_max = 16 D); the measures are averaged over M truths,
each with its standard error over the truths:
  - the largest relative error of a block mean against C;
  - K(2) of F / C (C repeated over its blocks), from the slope of the second moment of
    box means over sides 1 to facteur/2 fine cells;
  - the seam statistic: the mean squared jump between fine cells across coarse borders
    over that inside cells (1 for a field that does not see the grid).
The RainFARM-style downscaler, written here from its published description: a Gaussian
field whose power spectrum is the coarse field's power law (its slope fitted from C's
spectrum) extended to the small scales, with random phases, exponentiated at unit
variance, then each block divided by its mean and multiplied by its cell.
"""
import argparse
import time

import numpy as np

import cascade
from cascade import _plugins

LOI = (1, [-0.1, 0.2, 1.0])  # law 1, mu = -sigma2/2


def verite(n_fin, graine):
    dx = 1.0 / n_fin
    Qr, _, _ = _plugins.appeler("simuler_fenetre", [[1, 1, n_fin, n_fin], graine, (n_fin - 1) * dx,
                                                    (n_fin - 1) * dx, dx, dx, LOI[0], LOI[1], 2, 0], 3)
    return Qr


def blocs(F, f):
    n = F.shape[0] // f
    return F.reshape(n, f, -1, f).mean(axis=(1, 3))


def K2_du_rapport(F, C, f):
    R = F / np.kron(C, np.ones((f, f)))
    R = R / R.mean()
    cotes = [c for c in (1, 2, 4, 8, 16, 32) if c <= f // 2]
    m = [np.mean(blocs(R, c) ** 2) for c in cotes]
    return -np.polyfit(np.log(cotes), np.log(m), 1)[0]


def coutures(F, f):
    dy = np.diff(F, axis=0) ** 2
    dx = np.diff(F, axis=1) ** 2
    by = (np.arange(F.shape[0] - 1) + 1) % f == 0
    bx = (np.arange(F.shape[1] - 1) + 1) % f == 0
    bord = np.concatenate([dy[by].ravel(), dx[:, bx].ravel()])
    dedans = np.concatenate([dy[~by].ravel(), dx[:, ~bx].ravel()])
    return bord.mean() / dedans.mean()


def pente_spectre(C):
    """The slope beta of C's angle-averaged power spectrum, P(k) ~ k^-beta."""
    n = C.shape[0]
    P = np.abs(np.fft.fft2(C - C.mean())) ** 2
    k = np.sqrt(np.add.outer(np.fft.fftfreq(n) ** 2, np.fft.fftfreq(n) ** 2)) * n
    bandes = np.arange(1, n // 2)
    p = np.array([P[(k >= b) & (k < b + 1)].mean() for b in bandes])
    return -np.polyfit(np.log(bandes), np.log(p), 1)[0]


def facon_rainfarm(C, f, graine):
    """The RainFARM-style member of C at factor f, conserved per cell."""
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


def mesurer(n_fin, f, membres):
    lignes = {}
    for k in range(membres):
        V = verite(n_fin, 1000 + k)
        C = blocs(V, f)
        cas = {"verite": V, "rainfarm_cellule": facon_rainfarm(C, f, 5000 + k)}
        for mode in (1, 2, 3):
            F, = _plugins.appeler("desagreger_champ", [C, 1.0, f, LOI[0], LOI[1], 2, 0, [], 2000 + k,
                                                       mode, [], 16.0], 1)
            cas[("cellule", "lisse", "globale")[mode - 1]] = F
        for nom, F in cas.items():
            mesures = lignes.setdefault(nom, {"erreur": [], "K2": [], "coutures": []})
            mesures["erreur"].append(np.max(np.abs(blocs(F, f) / C - 1)))
            mesures["K2"].append(K2_du_rapport(F, C, f))
            mesures["coutures"].append(coutures(F, f))
    print(f"| {n_fin}^2 fine, facteur {f}, {membres} truths | max rel. error of block means "
          "| K(2) of F/C | seam statistic |")
    print("|---|---|---|---|")
    for nom, m in lignes.items():
        cellules = []
        for cle in ("erreur", "K2", "coutures"):
            v = np.array(m[cle])
            cellules.append(f"{v.mean():.3g} ± {v.std(ddof=1) / np.sqrt(v.size):.2g}")
        print(f"| {nom} | " + " | ".join(cellules) + " |")


def memoire_de_pointe():
    """The process's peak resident memory so far, in MB."""
    import resource
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def chronometrer(membres=20):
    """256^2 -> 4096^2: one member against a seeded simulation of the fine grid, then
    membres members against as many RainFARM-style members, per member; peak memory."""
    C = blocs(verite(4096, 7), 16)
    entrees = [C, 1.0, 16, LOI[0], LOI[1], 2, 0, [], 1]
    debut = time.perf_counter()
    _plugins.appeler("desagreger_champ", entrees, 1)
    un = time.perf_counter() - debut
    debut = time.perf_counter()
    verite(4096, 8)
    simulation = time.perf_counter() - debut
    print(f"256^2 -> 4096^2, one member: desagreger_champ {un:.2f} s, a seeded simulation of "
          f"the fine grid {simulation:.2f} s: ratio {un / simulation:.2f} (target at most 1.5)")
    debut = time.perf_counter()
    for g in range(membres):
        entrees[8] = 100 + g
        _plugins.appeler("desagreger_champ", entrees, 1)
    par_membre = (time.perf_counter() - debut) / membres
    debut = time.perf_counter()
    for g in range(membres):
        facon_rainfarm(C, 16, 100 + g)
    rainfarm = (time.perf_counter() - debut) / membres
    print(f"{membres} members: {par_membre:.2f} s a member, the RainFARM-style downscaler "
          f"{rainfarm:.2f} s a member: {rainfarm / par_membre:.2f} times faster (target at least 5); "
          f"peak memory of the process {memoire_de_pointe():.0f} MB")


def spectre(F):
    """The angle-averaged power spectrum of F (square), by integer wavenumber bands."""
    n = F.shape[0]
    P = np.abs(np.fft.fft2(F - F.mean())) ** 2
    k = np.sqrt(np.add.outer(np.fft.fftfreq(n) ** 2, np.fft.fftfreq(n) ** 2)) * n
    bandes = np.arange(1, n // 2)
    return bandes, np.array([P[(k >= b) & (k < b + 1)].mean() for b in bandes])


def image(chemin, n_fin=256, f=16):
    """Coarse field, truth, three members (cellule) in log scale, and the spectra of the
    truth, the members and a RainFARM-style member, into a PNG."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    V = verite(n_fin, 1000)
    C = blocs(V, f)
    membres = [_plugins.appeler("desagreger_champ", [C, 1.0, f, LOI[0], LOI[1], 2, 0, [], 2000 + k], 1)[0]
               for k in range(3)]
    R = facon_rainfarm(C, f, 5000)
    champs = [("coarse field C", np.kron(C, np.ones((f, f)))), ("truth", V)] + \
             [(f"member {k + 1} (cellule)", m) for k, m in enumerate(membres)]
    bas, haut = np.log10(np.percentile(V, 1)), np.log10(np.percentile(V, 99.9))
    figure, axes = plt.subplots(2, 3, figsize=(12, 8))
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
    figure.suptitle(f"{n_fin // f}^2 -> {n_fin}^2 (facteur {f}), law 1 [-0.1 0.2 1], log10 scale")
    figure.tight_layout()
    figure.savefig(chemin, dpi=60)


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--membres", type=int, default=10)
    p.add_argument("--temps", action="store_true")
    p.add_argument("--image", default=None, metavar="PNG")
    a = p.parse_args()
    if a.image:
        image(a.image)
    for n_fin, f in ((256, 4), (256, 16), (512, 64)):
        mesurer(n_fin, f, a.membres)
        print()
    if a.temps:
        chronometrer()
