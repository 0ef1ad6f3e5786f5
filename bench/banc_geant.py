"""The giant fields' benchmark: a field made tile by tile on a local Dask cluster,
written to a Zarr store, against the whole call in this process.

    PYTHONPATH=build-banc/python python3 bench/banc_geant.py [--dossier D] [--cotes 16385,32769]
        [--workers 4] [--memoire 3GB] [--tuile 1024] [--sans-essai]

For each side n (x_max = y_max = (n - 1)/1024, dx = 1/1024, r_min = 1/256, law 1 with
sigma2 0.1, discs): the store's time on the cluster with the peak resident memory of
each worker, and its throughput in nodes per second per core against the whole call's
threaded simulation here (its own time, threads on every core); a side the whole call
can make (its field and draws within half the memory) is compared with it byte for
byte. Then a dry run of the routing (passes 1 to 3) for a field past 2^31 nodes
(46341 x 46341). Prints one line a field and a table in the README's form.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

import numpy as np

import cascade
from cascade import ensemble
from cascade import geant as G

DX = 1 / 1024
R_MIN = float(os.environ.get("BANC_GEANT_R_MIN", 1 / 256))
LOI = (1, [0.0, 0.1, 1.0])
MOTIF = 2


def entrees(cote):
    etendue = (cote - 1) * DX
    return (etendue, etendue, R_MIN, DX, LOI[0], LOI[1], MOTIF, 0)


def pic_memoire():
    """This process's peak resident memory, bytes (VmHWM)."""
    with open("/proc/self/status") as f:
        for ligne in f:
            if ligne.startswith("VmHWM:"):
                return int(ligne.split()[1]) * 1024
    return 0


def remettre_pic():
    """Resets VmHWM (Linux: writing 5 to clear_refs)."""
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
    except OSError:
        pass


def memoire_libre():
    with open("/proc/meminfo") as f:
        for ligne in f:
            if ligne.startswith("MemAvailable:"):
                return int(ligne.split()[1]) * 1024
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dossier", default=None)
    p.add_argument("--cotes", default="16385,32769")
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--memoire", default="3GB")
    p.add_argument("--tuile", type=int, default=1024)
    p.add_argument("--sans-essai", action="store_true")
    a = p.parse_args()
    dossier = a.dossier or tempfile.mkdtemp(prefix="banc_geant_")
    os.makedirs(dossier, exist_ok=True)
    coeurs = ensemble.coeurs_disponibles()
    fils = max(1, coeurs // a.workers)
    from distributed import Client
    client = Client(G.grappe_locale(a.workers, memoire=a.memoire))
    lignes = []
    try:
        for cote in (int(c) for c in a.cotes.split(",")):
            e = entrees(cote)
            plan = G.plan(*e, tuile=a.tuile)
            octets_entier = 8 * cote * cote + 48 * plan.n_candidats
            chemin = os.path.join(dossier, f"geant_{cote}.zarr")
            client.run(remettre_pic)
            t0 = time.perf_counter()
            mesures = {}
            g = G.geant(chemin, *e, graine=2027, tuile=a.tuile, client=client, mesures=mesures)
            t_geant = time.perf_counter() - t0
            pics = sorted(client.run(pic_memoire).values())
            egal = "-"
            t_entier = None
            if octets_entier < memoire_libre() // 2 and plan.n_candidats < 2**31 and cote * cote < 2**31:
                t0 = time.perf_counter()
                s = cascade.simuler(*e, graine=2027)
                t_entier = time.perf_counter() - t0
                egal = "oui" if all(
                    np.array_equal(g.groupe["Qr"][j:j + 4096].view(np.uint64),
                                   s.Qr[j:j + 4096].view(np.uint64))
                    for j in range(0, cote, 4096)) else "NON"
                del s
            noeuds = cote * cote
            debit_geant = noeuds / t_geant / (a.workers * fils)
            ligne = {"cote": cote, "noeuds": noeuds, "candidats": plan.n_candidats,
                     "impulsions": g.n_impulsions, "tuiles": plan.n_tuiles, "t_geant": t_geant,
                     "pic_max": pics[-1], "debit_geant": debit_geant, "egal": egal,
                     "t_entier": t_entier,
                     "debit_entier": None if t_entier is None else noeuds / t_entier / coeurs}
            lignes.append(ligne)
            rapport = "-" if t_entier is None else f"{debit_geant / ligne['debit_entier']:.2f}"
            entier = "-" if t_entier is None else f"{t_entier:.1f} s"
            debit = "-" if t_entier is None else f"{ligne['debit_entier'] / 1e6:.1f}"
            print(f"{cote} x {cote}: {noeuds / 1e9:.2f} G nodes, {plan.n_candidats} candidates, "
                  f"{g.n_impulsions} pulses, {plan.n_tuiles} tiles; store {t_geant:.1f} s on "
                  f"{a.workers} workers x {fils} threads, peak per worker "
                  f"{pics[-1] / 2**30:.2f} GiB (limit {a.memoire}); whole call "
                  f"{entier} on {coeurs} threads; "
                  f"per core {debit_geant / 1e6:.1f} M nodes/s against "
                  f"{debit}: "
                  f"ratio {rapport}; bytes equal: {egal}; passes: "
                  + ", ".join(f"{k} {v:.1f} s" for k, v in mesures.items()), flush=True)
            shutil.rmtree(chemin, ignore_errors=True)
        if not a.sans_essai:
            cote = 46341
            e = entrees(cote)
            client.run(remettre_pic)
            t0 = time.perf_counter()
            r = G.essai_a_blanc(*e, graine=2027, tuile=a.tuile, client=client,
                                routage=os.path.join(dossier, "essai.routage"))
            t = time.perf_counter() - t0
            pics = sorted(client.run(pic_memoire).values())
            print(f"dry run {cote} x {cote}: {cote * cote} nodes (2^31 = {2**31}), "
                  f"{r['plan'].n_candidats} candidates, {r['n_impulsions']} pulses routed as "
                  f"{r['n_routees']} records to {r['plan'].n_tuiles} tiles (at most "
                  f"{r['max_par_tuile']} a tile) in {t:.1f} s; peak per worker "
                  f"{pics[-1] / 2**30:.2f} GiB", flush=True)
    finally:
        client.close()
        if a.dossier is None:
            shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
