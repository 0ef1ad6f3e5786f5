"""Downscaling timed: one member against a seeded simulation of the same fine grid, 20
members against as many RainFARM-style members, and the peak memory (the speed lines of
doc/desagregation.md; the measures against seeded truths are the page's own, written by
python3 -m cascade.page_desagregation).

    PYTHONPATH=build/python python3 bench/banc_desagregation.py
"""
import time

from cascade import _plugins
from cascade.page_desagregation import blocs, facon_rainfarm, verite

LOI = (1, [-0.1, 0.2, 1.0])  # law 1, mu = -sigma2/2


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


if __name__ == "__main__":
    chronometrer()
