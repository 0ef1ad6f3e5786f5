"""The ensemble line of the benchmark: the statistics of an ensemble of realisations
(by default 64 fields of 1025 x 1025 nodes, the benchmark's law 1 disc case) one after
another in this process, with the plug-in on every core, against the same seeds on a
local cluster of worker processes (4 by default, one Dask thread each, the cores
shared among their plug-ins). Both are warm: the plug-in is loaded in this process and
in every worker before the clock starts, and the cluster's start is timed on its own.
The lines run in turn within each round; prints the best of each, its ratio to the
first and the load average. Each line runs with and without overlap (each realisation
made while the previous one is merged, or once it is merged); the reference is the one
process without overlap, the realisations one after another, and a cluster's ratio to
it below 3 is marked NOT MET (the ratio to the one process with overlap, the library's
default there, is printed beside it). Stops with FAILED if the cluster's statistics differ
from this process's by one byte.

    PYTHONPATH=build-banc/python /usr/bin/python3 bench/banc_ensemble.py [--workers=4]
        [--nombre=64] [--noeuds=1025] [--cas=disque|exemple] [--fils=N,...]
        [--repetitions=N]
"""
import argparse
import os
import sys
import time

import numpy as np

import cascade
from cascade import ensemble
from cascade.realisations import realiser, recette_simulation

CIBLE = 3.0


def cas_connus():
    """The cases on the unit square, law 1, discs, for noeuds x noeuds nodes: the
    benchmark's disc case (r_min twice dx, [-0.05 0.1 1]) and the ensembles example of
    doc/python.md (r_min 0.01, [0 0.1 1]: fewer pulses, each field quicker)."""
    return {
        "disque": ("r_min 2 dx, law 1 [-0.05 0.1 1]",
                   lambda noeuds: recette_simulation(1, 1, 2 / (noeuds - 1), 1 / (noeuds - 1),
                                                     1, [-0.05, 0.1, 1], 2, 0)),
        "exemple": ("r_min 0.01, law 1 [0 0.1 1]",
                    lambda noeuds: recette_simulation(1, 1, 0.01, 1 / (noeuds - 1), 1,
                                                      [0, 0.1, 1], 2, 0)),
    }


def charge():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def octets(stats):
    return {cle: np.asarray(v).tobytes() for cle, v in stats.items()}


def _charger(r):
    realiser(r, 1)
    from cascade import _hote
    return _hote.chargements()


def mesurer(r, graines, workers, fils_workers, repetitions):
    from distributed import Client
    debut = time.perf_counter()
    grappes = []
    for fils in fils_workers:
        grappe = ensemble.grappe_locale(workers, fils=fils)
        grappes.append((fils, grappe, Client(grappe)))
    demarrage = (time.perf_counter() - debut) / len(grappes)
    for _, _, client in grappes:
        charges = client.run(_charger, r)
        if any(c.get("simuler_cascade") != 1 for c in charges.values()):
            print(f"   FAILED: a worker loaded the plug-in more than once: {charges}")
            sys.exit(1)
    _charger(r)
    # (name, client, en_avance): the first line, the realisations one after another in
    # one process, is the reference; the "overlap" lines make each realisation while
    # the previous one is merged (the library's default).
    lignes = [("one process, one after another", None, False),
              ("one process, overlap", None, True)]
    for f, _, client in grappes:
        nom = f"{workers} workers x {f} thread{'s' if f > 1 else ''}"
        lignes += [(nom, client, False), (nom + ", overlap", client, True)]
    meilleurs = [float("inf")] * len(lignes)
    reference = None
    try:
        for _ in range(repetitions):
            for k, (nom, client, en_avance) in enumerate(lignes):
                t = time.perf_counter()
                stats = ensemble.statistiques(r, graines, (2,), client=client,
                                              en_avance=en_avance)
                meilleurs[k] = min(meilleurs[k], time.perf_counter() - t)
                vus = octets(stats)
                del stats
                if reference is None:
                    reference = vus
                elif vus != reference:
                    print(f"   FAILED: the statistics of '{nom}' differ from one process's")
                    sys.exit(1)
        for _, _, client in grappes:
            charges = client.run(lambda: __import__("cascade")._hote.chargements())
            if any(c.get("simuler_cascade") != 1 for c in charges.values()):
                print(f"   FAILED: a worker loaded the plug-in again: {charges}")
                sys.exit(1)
    finally:
        for _, grappe, client in grappes:
            client.close()
            grappe.close()
    return lignes, meilleurs, demarrage


def main(arguments=None):
    p = argparse.ArgumentParser(description="Ensemble line of the cascade benchmark")
    p.add_argument("--workers", type=int, default=4, help="worker processes (default 4)")
    p.add_argument("--nombre", type=int, default=64, help="realisations (default 64)")
    p.add_argument("--noeuds", type=int, default=1025, help="nodes a side (default 1025)")
    p.add_argument("--fils", default=None,
                   help="plug-in threads per worker, comma-separated (default: the cores "
                        "divided among the workers)")
    p.add_argument("--repetitions", type=int, default=3, help="rounds (default 3)")
    p.add_argument("--cas", default="disque", help="disque (default) or exemple")
    a = p.parse_args(arguments)
    cas = cas_connus()
    if a.cas not in cas:
        p.error(f"unknown case {a.cas}: {', '.join(cas)}")
    description, fabrique = cas[a.cas]
    coeurs = ensemble.coeurs_disponibles()
    fils = ([int(f) for f in a.fils.split(",") if f] if a.fils
            else [max(1, coeurs // a.workers)])
    r = fabrique(a.noeuds)
    graines = range(1000, 1000 + a.nombre)
    print(f"cascade ensemble benchmark (cascade {cascade.__version__}): statistics of "
          f"{a.nombre} fields {a.noeuds} x {a.noeuds}, case {a.cas} (discs, {description}), "
          f"order 2; {coeurs} cores, load average at start {charge()}", flush=True)
    lignes, meilleurs, demarrage = mesurer(r, graines, a.workers, fils, max(1, a.repetitions))
    print(f"   best of {max(1, a.repetitions)} rounds, the lines in turn; cluster start "
          f"{demarrage:.2f} s (not counted); load average at end {charge()}")
    print("\n| line | ensemble (s) | per field (ms) | speed-up | against one process "
          "with overlap | target |\n|---|---|---|---|---|---|")
    for k, ((nom, client, _), secondes) in enumerate(zip(lignes, meilleurs)):
        gain = meilleurs[0] / secondes
        cible = "-" if client is None else (
            f">= {CIBLE:.0f}x {'met' if gain >= CIBLE else 'NOT MET'}")
        print(f"| {nom} | {secondes:.3f} | {1000 * secondes / a.nombre:.1f} | "
              f"{gain:.2f} | {meilleurs[1] / secondes:.2f} | {cible} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
