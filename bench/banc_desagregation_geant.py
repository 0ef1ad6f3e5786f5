"""The giant downscaling timed: a coarse field downscaled tile by tile on a local Dask
cluster into a Zarr store (cascade.geant_desagregation), against the whole threaded
call of desagreger_champ in this process.

    PYTHONPATH=build/python python3 bench/banc_desagregation_geant.py [--cote 512]
        [--facteur 16] [--workers 4] [--memoire 3GB] [--tuile 128] [--dossier D]
        [--sans-entier]

The coarse field is n x n cells of a gamma law (shape 2), law 1 (mu -0.1, sigma2 0.2),
discs, r_max 16 D, conservation cellule. Prints one line: both times, the throughput in
fine cells per second per core of each (the cluster's cores are its workers times
their tasks, the whole call's every core here), their ratio, the peak resident memory
of each worker and of this process, and how the two fields compare ('cellule' solves
each widened tile apart: every block mean is its cell's in both, values to within the
solver's tolerance; with --conservation lisse the bytes are equal). --sans-entier: the
store alone, for a field whose whole call cannot be held here (4096^2 at facteur 16).
"""
import argparse
import os
import resource
import shutil
import sys
import tempfile
import time

import numpy as np

from banc_geant import pic_memoire, remettre_pic
from cascade import ensemble
from cascade import geant as G
from cascade import geant_desagregation as GD
from cascade.desagregation import desagreger_tableau

LOI = (1, [-0.1, 0.2, 1.0])
MOTIF = 2


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cote", type=int, default=512, help="coarse cells a side")
    p.add_argument("--facteur", type=int, default=16)
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--memoire", default="3GB")
    p.add_argument("--tuile", type=int, default=128, help="coarse cells a tile side")
    p.add_argument("--conservation", default="cellule", choices=GD.CONSERVATIONS)
    p.add_argument("--dossier", default=None)
    p.add_argument("--sans-entier", action="store_true", help="no whole call to compare with")
    a = p.parse_args()
    dossier = a.dossier or tempfile.mkdtemp(prefix="banc_desag_geant_")
    os.makedirs(dossier, exist_ok=True)
    coeurs = ensemble.coeurs_disponibles()
    fils = max(1, coeurs // a.workers)
    C = np.random.default_rng(5).gamma(2.0, 1.0, (a.cote, a.cote))
    fines = (a.cote * a.facteur) ** 2
    # The whole call first, before the cluster holds any memory.
    entier = None
    if not a.sans_entier:
        t0 = time.perf_counter()
        entier, _ = desagreger_tableau(C, 1.0, a.facteur, LOI[0], LOI[1], MOTIF, graine=2027,
                                       conservation=a.conservation)
        t_entier = time.perf_counter() - t0
        pic_entier = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    from distributed import Client
    client = Client(G.grappe_locale(a.workers, memoire=a.memoire))
    try:
        client.run(remettre_pic)
        chemin = os.path.join(dossier, "fin.zarr")
        mesures = {}
        t0 = time.perf_counter()
        g = GD.desagreger_geant(chemin, C, 1.0, a.facteur, LOI[0], LOI[1], MOTIF, graine=2027,
                                conservation=a.conservation, tuile=a.tuile, client=client,
                                remplacer=True, mesures=mesures)
        t_geant = time.perf_counter() - t0
        pics = sorted(client.run(pic_memoire).values())
        n, f = a.cote, a.facteur
        debit_geant = fines / t_geant / (a.workers * fils)
        ligne = (f"{n}^2 -> {n * f}^2 ({fines / 1e6:.0f} M fine cells), {a.conservation}, tiles "
                 f"of {a.tuile}^2 coarse cells, margin {GD.marge_cellules(16.0, 1.0)}: store "
                 f"{t_geant:.1f} s on {a.workers} workers x {fils} tasks (simulation "
                 f"{mesures['simulation']:.1f} s, tiles {mesures['tuiles']:.1f} s), peak per "
                 f"worker {pics[-1] / 2**30:.2f} GiB (limit {a.memoire}); per core "
                 f"{debit_geant / 1e6:.2f} M cells/s")
        if entier is not None:
            F = g.dask().compute()
            egal = F.tobytes() == np.ascontiguousarray(entier).tobytes()
            ecart = float(np.max(np.abs(F - entier) / entier))
            blocs = F.reshape(n, f, n, f).mean(axis=(1, 3))
            erreur_moyennes = float(np.max(np.abs(blocs - C) / C))
            debit_entier = fines / t_entier / coeurs
            ligne += (f" against {debit_entier / 1e6:.2f} for the whole call ({t_entier:.1f} s on "
                      f"{coeurs} threads, peak {pic_entier / 2**30:.2f} GiB): ratio "
                      f"{debit_geant / debit_entier:.2f} (target at least 0.6); bytes equal to "
                      f"the whole call: {'yes' if egal else 'no'}, largest relative difference "
                      f"{ecart:.1e}, block means to {erreur_moyennes:.1e}")
        print(ligne, flush=True)
    finally:
        client.close()
        shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
