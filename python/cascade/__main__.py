"""Command line of the toolbox: simulations and zooms, one realisation per seed.

    python3 -m cascade simuler --x-max 1 --y-max 1 --r-min 0.01 --dx 0.00390625 \\
        --loi 1 --parametres-loi 0 0.1 1 --motif 2 --angle 0 --graine 7 --png
    python3 -m cascade zoomer --cadre 0.25 0.25 0.5 0.5 --dx 0.001953125 --r-min 0.002 \\
        --r-min-prec 0.01 --tirages sortie/simulation_7_T.npy \\
        --zones sortie/simulation_7_Z.npy --graine 8 --png
"""
import argparse
import sys
import time
from pathlib import Path

import numpy as np

from . import CascadeError, __version__, ensemble
from .images import COLORMAPS
from .realisations import recette_simulation, recette_zoom


def _options_communes(p, prefixe):
    g = p.add_argument_group("realisations")
    g.add_argument("--graine", type=int, default=None,
                   help="seed of the first realisation, 0..4294967295 (default: the current "
                        "time in seconds); realisation k has the seed graine + k")
    g.add_argument("--nombre", type=int, default=1, metavar="K",
                   help="number of realisations K (default 1), seeds graine .. graine + K - 1")
    s = p.add_argument_group("outputs")
    s.add_argument("--sortie", default="sortie", metavar="DOSSIER",
                   help="output folder (default ./sortie), created if needed")
    s.add_argument("--prefixe", default=prefixe,
                   help=f"start of the file names (default {prefixe}): each realisation writes "
                        "<prefixe>_<graine>_Qr.npy (field), _T.npy (draw matrix) and _Z.npy "
                        "(zone list); give _T.npy and _Z.npy to zoomer to continue it")
    s.add_argument("--png", action="store_true",
                   help="also write <prefixe>_<graine>.png, the field stretched onto 0..255 by "
                        "convertir_image, north up")
    s.add_argument("--colormap", default="gris", choices=sorted(COLORMAPS),
                   help="colours of the PNG image (default gris: 8-bit grey)")
    s.add_argument("--echelle", default="log", choices=["log", "lineaire"],
                   help="PNG of log(Qr) (default) or of Qr")
    s.add_argument("--netcdf", action="store_true",
                   help="also write <prefixe>_<graine>.nc: Qr(y, x) with its x and y "
                        "coordinates, the parameters and the seed as attributes")
    s.add_argument("--statistiques", nargs="*", type=float, metavar="Q", default=None,
                   help="instead of files per realisation, write <prefixe>_statistiques.npz: "
                        "mean, variance and the moments of order Q of the field over the "
                        "realisations (orders default to 2)")
    d = p.add_argument_group("cluster")
    d.add_argument("--dask", metavar="ADRESSE", default=None,
                   help="run the realisations as Dask tasks: the address of a running "
                        "scheduler (tcp://host:8786), or local:N for N local worker processes")
    p.add_argument("--sans-progression", action="store_true", help="no progress bar")


def analyser(arguments=None):
    p = argparse.ArgumentParser(
        prog="python3 -m cascade",
        description="Multifractal random fields as compound Poisson cascades: simulate, "
                    "zoom, one realisation per seed.")
    p.add_argument("--version", action="version", version=f"cascade {__version__}")
    sous = p.add_subparsers(dest="commande", required=True, metavar="{simuler,zoomer}")

    s = sous.add_parser("simuler", help="simulate a field over [0, x_max] x [0, y_max]",
                        description="Simulate with simuler_cascade (help(cascade.simuler_cascade)).")
    s.add_argument("--x-max", type=float, required=True, help="width of the domain, > 0")
    s.add_argument("--y-max", type=float, required=True, help="height of the domain, > 0")
    s.add_argument("--r-min", type=float, required=True, help="smallest pulse size, 0 < r_min < 1")
    s.add_argument("--dx", type=float, required=True, help="grid step, > 0")
    s.add_argument("--loi", type=float, required=True,
                   help="multiplier law: 1 log-normal, 2 power of a uniform, 3 constant")
    s.add_argument("--parametres-loi", type=float, nargs=3, required=True,
                   metavar=("A", "B", "DENSITE"),
                   help="law 1: mu sigma2 densite; law 2: Temp (ignored) densite; "
                        "law 3: W0 (ignored) densite")
    s.add_argument("--motif", type=float, required=True,
                   help="pulse shape 1..8: 1 square, 2 disc, 3 and 4 shapers, 5 polygon, "
                        "6 closed spline, 7 ellipse, 8 sampled shaper")
    s.add_argument("--angle", type=float, default=0, help="1: each pulse turned by a random angle (default 0)")
    s.add_argument("--forme", metavar="FICHIER.npy", default=None,
                   help="shape data of motifs 5 to 8 (outline M x 2, ellipse values, or profile)")
    _options_communes(s, "simulation")

    z = sous.add_parser("zoomer", help="refine a frame of a simulation down to a smaller scale",
                        description="Zoom with zoomer_cascade (help(cascade.zoomer_cascade)).")
    z.add_argument("--cadre", type=float, nargs=4, required=True,
                   metavar=("X", "Y", "LARGEUR", "HAUTEUR"),
                   help="lower-left corner and size of the frame, in the simulation's coordinates")
    z.add_argument("--dx", type=float, required=True, help="grid step of the new grid, > 0")
    z.add_argument("--r-min", type=float, required=True, help="new smallest pulse size, <= r_min_prec")
    z.add_argument("--r-min-prec", type=float, required=True,
                   help="smallest pulse size of the simulation being refined, < 1")
    z.add_argument("--tirages", metavar="T.npy", required=True,
                   help="draw matrix of the simulation being refined (a _T.npy file)")
    z.add_argument("--zones", metavar="Z.npy", required=True,
                   help="its zone list (the matching _Z.npy file)")
    _options_communes(z, "zoom")
    return p.parse_args(arguments)


def _recette(a):
    if a.commande == "simuler":
        forme = np.load(a.forme) if a.forme else None
        return recette_simulation(a.x_max, a.y_max, a.r_min, a.dx, a.loi, a.parametres_loi,
                                  a.motif, a.angle, forme)
    return recette_zoom(a.cadre, a.dx, a.r_min, a.r_min_prec, np.load(a.tirages), np.load(a.zones))


def _client(adresse):
    from distributed import Client, LocalCluster
    if adresse.startswith("local"):
        n = int(adresse.partition(":")[2] or 2)
        return Client(LocalCluster(n_workers=n, threads_per_worker=1, processes=True))
    return Client(adresse)


def _barre(total, sans):
    """A progress bar on standard error (none when tqdm is absent)."""
    if sans:
        return None, None
    try:
        from tqdm import tqdm
    except ImportError:
        return None, None
    barre = tqdm(total=total, unit="realisation", file=sys.stderr)
    return barre, barre.update


def main(arguments=None):
    a = analyser(arguments)
    graine = int(time.time()) if a.graine is None else a.graine
    graines = range(graine, graine + a.nombre)
    recette = _recette(a)
    client = _client(a.dask) if a.dask else None
    barre, progression = _barre(a.nombre, a.sans_progression)
    try:
        if a.statistiques is not None:
            ordres = tuple(a.statistiques) or (2.0,)
            stats = ensemble.statistiques(recette, graines, ordres, client, progression)
            Path(a.sortie).mkdir(parents=True, exist_ok=True)
            chemin = Path(a.sortie) / f"{a.prefixe}_statistiques.npz"
            np.savez(chemin, graines=np.array(graines, np.int64), **stats)
            print(chemin)
        else:
            chemins = ensemble.fichiers(recette, graines, a.sortie, a.prefixe, client, progression,
                                        png=a.png, colormap=a.colormap, echelle=a.echelle,
                                        netcdf=a.netcdf)
            for liste in chemins:
                for c in liste:
                    print(c)
    except CascadeError as e:
        print(f"erreur : {e}", file=sys.stderr)
        return 1
    finally:
        if barre is not None:
            barre.close()
        if client is not None:
            client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
