"""The giant fields' benchmark: a field made tile by tile on a local Dask cluster,
written to a Zarr store, against the whole call in this process.

    PYTHONPATH=build-banc/python python3 bench/banc_geant.py [--dossier D] [--cotes 16385,32769]
        [--workers 4] [--memoire 3GB] [--tuile 1024] [--sans-essai]

For each side n (x_max = y_max = (n - 1)/1024, dx = 1/1024, r_min = 1/256, law 1 with
sigma2 0.1, discs): the store's time on the cluster with the peak resident memory of
each worker, and its throughput in nodes per second per core against the whole call's
threaded simulation here (its own time, threads on every core); a side the whole call
can make (its field and draws within half the memory) is compared with it byte for
byte, a bigger one on eight tiles against windows of the whole call (simuler_fenetre).
Then a dry run of the routing (passes 1 to 3) for a field past 2^31 nodes (46341 x
46341), and with --complet that field in full, six tiles checked against windows.
Prints one line a field.
"""
import argparse
import hashlib
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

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


def lire_kio(fichier, cle):
    """The value in kiB of the line cle of a /proc file, in bytes (0 when absent)."""
    with open(fichier) as f:
        for ligne in f:
            if ligne.startswith(cle + ":"):
                return int(ligne.split()[1]) * 1024
    return 0


def pic_memoire():
    """This process's peak resident memory, bytes (VmHWM)."""
    return lire_kio("/proc/self/status", "VmHWM")


def remettre_pic():
    """Resets VmHWM (Linux: writing 5 to clear_refs)."""
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
    except OSError:
        pass


def taille_dossier(chemin):
    return sum(f.stat().st_size for f in Path(chemin).rglob("*") if f.is_file())


def memoire_libre():
    return lire_kio("/proc/meminfo", "MemAvailable")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dossier", default=None)
    p.add_argument("--cotes", default="16385,32769")
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--memoire", default="3GB")
    p.add_argument("--tuile", type=int, default=1024)
    p.add_argument("--sans-essai", action="store_true")
    p.add_argument("--complet", action="store_true",
                   help="also make the field past 2^31 nodes in full (about 20 GB of disk)")
    a = p.parse_args()
    dossier = a.dossier or tempfile.mkdtemp(prefix="banc_geant_")
    os.makedirs(dossier, exist_ok=True)
    coeurs = ensemble.coeurs_disponibles()
    fils = max(1, coeurs // a.workers)
    cotes = [int(c) for c in a.cotes.split(",")]
    # The whole calls first, before the cluster holds any memory: their time and the
    # digest of each slice of 4096 rows (the field is released at once).
    entiers = {}
    for cote in cotes:
        e = entrees(cote)
        plan = G.plan(*e, tuile=a.tuile)
        # The field, the draws and the positions of the whole call, with room to spare.
        octets = 8 * cote * cote + 96 * plan.n_candidats
        if 1.25 * octets < memoire_libre() and plan.n_candidats < 2**31 and cote * cote < 2**31:
            t0 = time.perf_counter()
            s = cascade.simuler(*e, graine=2027)
            t = time.perf_counter() - t0
            entiers[cote] = (t, [hashlib.sha256(s.Qr[j:j + 4096].tobytes()).digest()
                                 for j in range(0, cote, 4096)])
            del s
    from distributed import Client
    client = Client(G.grappe_locale(a.workers, memoire=a.memoire))
    lignes = []
    reference = None  # the last whole call's nodes per second per core
    try:
        for cote in cotes:
            e = entrees(cote)
            plan = G.plan(*e, tuile=a.tuile)
            chemin = os.path.join(dossier, f"geant_{cote}.zarr")
            client.run(remettre_pic)
            t0 = time.perf_counter()
            mesures = {}
            g = G.geant(chemin, *e, graine=2027, tuile=a.tuile, client=client, mesures=mesures,
                        remplacer=True)
            t_geant = time.perf_counter() - t0
            pics = sorted(client.run(pic_memoire).values())
            t_entier = None
            if cote in entiers:
                t_entier, empreintes = entiers[cote]
                egal = "yes" if [hashlib.sha256(g.groupe["Qr"][j:j + 4096].tobytes()).digest()
                                 for j in range(0, cote, 4096)] == empreintes else "NO"
            else:
                # Too big for one call here: tiles checked against windows of the whole call.
                tuiles = G.tuiles_a_verifier(g, 8, cote)
                fausses = g.verifier(tuiles)
                egal = (f"{len(tuiles)} tiles against windows: "
                        + ("identical" if not fausses else f"tiles {fausses} DIFFER"))
            poids = taille_dossier(chemin)
            noeuds = cote * cote
            debit_geant = noeuds / t_geant / (a.workers * fils)
            ligne = {"cote": cote, "noeuds": noeuds, "candidats": plan.n_candidats,
                     "impulsions": g.n_impulsions, "tuiles": plan.n_tuiles, "t_geant": t_geant,
                     "pic_max": pics[-1], "debit_geant": debit_geant, "egal": egal,
                     "t_entier": t_entier,
                     "debit_entier": None if t_entier is None else noeuds / t_entier / coeurs}
            lignes.append(ligne)
            if ligne["debit_entier"] is not None:
                reference = ligne["debit_entier"]
            rapport = "-" if reference is None else f"{debit_geant / reference:.2f}"
            entier = "-" if t_entier is None else f"{t_entier:.1f} s"
            debit = "-" if t_entier is None else f"{ligne['debit_entier'] / 1e6:.1f}"
            print(f"{cote} x {cote}: {noeuds / 1e9:.2f} G nodes, {plan.n_candidats} candidates, "
                  f"{g.n_impulsions} pulses, {plan.n_tuiles} tiles; store {t_geant:.1f} s on "
                  f"{a.workers} workers x {fils} tasks, peak per worker "
                  f"{pics[-1] / 2**30:.2f} GiB (limit {a.memoire}); whole call "
                  f"{entier} on {coeurs} threads; "
                  f"per core {debit_geant / 1e6:.1f} M nodes/s against "
                  f"{debit}: "
                  f"ratio {rapport}; store {poids / 2**30:.2f} GiB; bytes equal: {egal}; passes: "
                  + ", ".join(f"{k} {v:.1f} s" for k, v in mesures.items()), flush=True)
            shutil.rmtree(chemin, ignore_errors=True)
        if a.complet:
            # Past 2^31 nodes, in full: its tiles checked against windows.
            cote = 46341
            e = entrees(cote)
            chemin = os.path.join(dossier, f"geant_{cote}.zarr")
            client.run(remettre_pic)
            mesures = {}
            t0 = time.perf_counter()
            g = G.geant(chemin, *e, graine=2027, tuile=a.tuile, client=client, mesures=mesures,
                        remplacer=True)
            t = time.perf_counter() - t0
            pics = sorted(client.run(pic_memoire).values())
            tuiles = G.tuiles_a_verifier(g, 6, cote)
            fausses = g.verifier(tuiles)
            print(f"in full {cote} x {cote}: {cote * cote} nodes (2^31 = {2**31}), "
                  f"{g.n_candidats} candidates, {g.n_impulsions} pulses, store {t:.1f} s, "
                  f"{taille_dossier(chemin) / 2**30:.2f} GiB on disk, peak per worker "
                  f"{pics[-1] / 2**30:.2f} GiB; per core {cote * cote / t / (a.workers * fils) / 1e6:.1f} "
                  f"M nodes/s; {len(tuiles)} tiles against windows: "
                  + ("identical" if not fausses else f"tiles {fausses} DIFFER") + "; passes: "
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
