"""Downscaling timed: one member against a plain seeded simulation of the same fine grid
(simuler_cascade, the member's own small-scale field: 4096^2 nodes, pulses from r_max
down to the fine side), 20 members against as many RainFARM-style members, and the
peak memory (the speed lines of doc/desagregation.md; the measures against seeded
truths are the page's own, written by python3 -m cascade.page_desagregation). The
seeded window of the whole grid (simuler_fenetre, the same bytes) is timed beside
them.

    PYTHONPATH=build/python python3 bench/banc_desagregation.py [--repetitions=N]

Both sides of each ratio are timed in the same run, one after the other, and the
machine's load (the mean number of runnable tasks over the last minute) is printed
beside them. The first call of each plug-in in a process is left out of the one-member
ratio: it also pays for the first faults of its working lists, which the later calls
of the process reuse (it is printed apart). The 20 members are those of
cascade.desagreger(..., membres=20), which runs them at once when the threads allow it.
"""
import os
import statistics
import sys
import time

import cascade
from cascade import _plugins
from cascade.desagregation import partage_des_fils
from cascade.page_desagregation import blocs, facon_rainfarm, verite

LOI = (1, [-0.1, 0.2, 1.0])  # law 1, mu = -sigma2/2
# The member's small-scale field in units of r_max = 16 D: 4096 nodes a side of step
# (1/16)/16, the largest pulse 1.
PAS_FIN = 1.0 / 256
COTE_FIN = 4095 * PAS_FIN


def memoire_de_pointe():
    """The process's peak resident memory so far, in MB."""
    import resource
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def charge():
    return os.getloadavg()[0]


def chrono(f):
    debut = time.perf_counter()
    f()
    return time.perf_counter() - debut


def chronometrer(membres=20, repetitions=3):
    """256^2 -> 4096^2: one member against a seeded simulation of the fine grid (the
    medians of `repetitions` calls of each, in turn), then membres members against as
    many RainFARM-style members, per member; peak memory."""
    C = blocs(verite(4096, 7), 16)
    entrees = [C, 1.0, 16, LOI[0], LOI[1], 2, 0, [], 1]
    charge_avant = charge()
    premier = chrono(lambda: _plugins.appeler("desagreger_champ", entrees, 1))
    simulation_fine = [COTE_FIN, COTE_FIN, PAS_FIN, PAS_FIN, LOI[0], LOI[1], 2, 0]
    fenetre_fine = [[1, 1, 4096, 4096], 1, COTE_FIN, COTE_FIN, PAS_FIN, PAS_FIN, LOI[0], LOI[1], 2, 0]
    _plugins.appeler("simuler_cascade", simulation_fine, 3, graine=1)
    _plugins.appeler("simuler_fenetre", fenetre_fine, 3)
    uns, simulations, fenetres = [], [], []
    for r in range(repetitions):
        entrees[8] = fenetre_fine[1] = 1 + r
        uns.append(chrono(lambda: _plugins.appeler("desagreger_champ", entrees, 1)))
        simulations.append(chrono(lambda: _plugins.appeler("simuler_cascade", simulation_fine, 3,
                                                           graine=1 + r)))
        fenetres.append(chrono(lambda: _plugins.appeler("simuler_fenetre", fenetre_fine, 3)))
    un, simulation = statistics.median(uns), statistics.median(simulations)
    print(f"256^2 -> 4096^2, one member: desagreger_champ {un:.2f} s, a plain seeded "
          f"simulation of the fine grid {simulation:.2f} s (medians of {repetitions}): ratio "
          f"{un / simulation:.2f} (target at most 1.5); the seeded window of the whole fine "
          f"grid {statistics.median(fenetres):.2f} s; the process's first downscaling call "
          f"{premier:.2f} s; load {charge_avant:.1f} before, {charge():.1f} after, on "
          f"{len(os.sched_getaffinity(0))} cores")
    charge_avant = charge()
    a_la_fois, fils = partage_des_fils(membres)
    par_membre = chrono(lambda: cascade.desagreger(C, 16, LOI[0], LOI[1], 2, graine=100, D=1.0,
                                                   membres=membres)) / membres
    rainfarm = chrono(lambda: [facon_rainfarm(C, 16, 100 + g) for g in range(membres)]) / membres
    print(f"{membres} members ({a_la_fois} at once on {fils or 'all the'} threads each): "
          f"{par_membre:.2f} s a member, the RainFARM-style downscaler {rainfarm:.2f} s a "
          f"member: {rainfarm / par_membre:.2f} times faster (target at least 5); load "
          f"{charge_avant:.1f} before, {charge():.1f} after; peak memory of the process "
          f"{memoire_de_pointe():.0f} MB")


if __name__ == "__main__":
    repetitions = 3
    for a in sys.argv[1:]:
        if a.startswith("--repetitions="):
            repetitions = int(a.split("=", 1)[1])
    chronometrer(repetitions=repetitions)
