"""The Python lines of the benchmark: the same simulation through the C++ side of the
Python glue alone (the line "our host": its results released in C++) and from Python, by the positional function, the keyword
function, the object layer and its xarray view, in turn within each round, with the
same seed. Prints the best time of each line and its ratio to our host's; a Python
line slower than 1.2 x our host's is marked NOT MET (a copy of the results between the
plug-in and NumPy would show there). Stops with FAILED if a Python line's outputs
differ from the positional call's by one byte.

    PYTHONPATH=build-banc/python /usr/bin/python3 bench/banc_python.py [--cas=disque,...]
        [--repetitions=N] [--liste]
"""
import argparse
import os
import sys
import time

import numpy as np

import cascade
from cascade import _hote, _plugins

SEUIL = 1.2


def cas_connus():
    """The cases, as the C++ benchmark's of the same name: the unit square, law 1
    [-0.05 0.1 1], discs."""
    def disque(r_min, graine):
        return dict(x_max=1.0, y_max=1.0, r_min=r_min, dx=r_min / 2, type_loi=1,
                    parametres_loi=[-0.05, 0.1, 1.0], motif=2, angle=0), graine
    return {
        "disque": ("motif 2 (discs), 2049 x 2049 nodes", *disque(1 / 1024, 103)),
        "disque_4097": ("motif 2, r_min 1/2048, 4097 x 4097 nodes", *disque(1 / 2048, 108)),
    }


def lignes_du_cas(arguments, graine):
    """Each line: its name, and a call returning what it keeps alive."""
    positionnels = list(arguments.values())
    entrees = [_plugins.vers_tableau(e) for e in positionnels]

    def hote():
        return _hote.chronometrer("simuler_cascade", 3, entrees, _plugins.variables_de_l_appel(graine))

    return [
        ("our host (C++)", hote),
        ("positional call", lambda: cascade.simuler_cascade(*positionnels, graine=graine)),
        ("keyword function", lambda: cascade.simuler(**arguments, graine=graine)),
        ("object layer", lambda: cascade.Simulation.simuler(**arguments, graine=graine)),
        ("xarray view", lambda: cascade.Simulation.simuler(**arguments, graine=graine).champ),
    ]


def octets(resultat):
    """The bytes of a line's field, draw matrix and zone list."""
    if isinstance(resultat, cascade.Simulation):
        tableaux = (resultat.Qr, resultat.tirages, resultat.zones)
    elif hasattr(resultat, "attrs"):     # the DataArray: its field only
        tableaux = (resultat.values,)
    else:
        tableaux = resultat[:3]
    return [np.asarray(t).tobytes() for t in tableaux]


def mesurer_cas(nom, description, arguments, graine, repetitions):
    print(f"\n== {nom}: {description}, law 1 [-0.05 0.1 1], seed {graine} ==", flush=True)
    lignes = lignes_du_cas(arguments, graine)
    meilleurs = [float("inf")] * len(lignes)
    reference = None
    for _ in range(repetitions):
        for k, (ligne, appel) in enumerate(lignes):
            debut = time.perf_counter()
            resultat = appel()
            duree = time.perf_counter() - debut
            meilleurs[k] = min(meilleurs[k], resultat if k == 0 else duree)
            if k == 0:
                continue
            vus = octets(resultat)
            if reference is None:
                reference = vus
            elif vus != reference[:len(vus)]:
                print(f"   FAILED: the outputs of the {ligne} differ from the positional call's")
                sys.exit(1)
            del resultat
    hote = meilleurs[0]
    print(f"   best of {repetitions} calls per line, the lines in turn; "
          f"{os.cpu_count()} cores, load average {charge()}")
    print(f"   {'line':<18} {'call (s)':>9} {'ratio':>7}  target")
    resume = []
    for (ligne, _), secondes in zip(lignes, meilleurs):
        ratio = secondes / hote
        cible = "-" if ligne == lignes[0][0] else (
            f"<= {SEUIL:.2f}x {'met' if ratio <= SEUIL else 'NOT MET'}")
        print(f"   {ligne:<18} {secondes:9.3f} {ratio:6.2f}x  {cible}")
        resume.append((nom, ligne, secondes, ratio, cible))
    return resume


def charge():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main(arguments=None):
    cas = cas_connus()
    p = argparse.ArgumentParser(description="Python lines of the cascade benchmark")
    p.add_argument("--cas", default=",".join(cas),
                   help="cases, comma-separated, named as in the C++ benchmark (--liste)")
    p.add_argument("--repetitions", type=int, default=6, help="calls per line (default 6)")
    p.add_argument("--liste", action="store_true", help="lists the cases")
    a = p.parse_args(arguments)
    if a.liste:
        for nom, (description, _, _) in cas.items():
            print(f"{nom:<14} {description}")
        return 0
    # The case names are the C++ benchmark's: those without Python lines are passed over.
    demandes = [c for c in a.cas.split(",") if c]
    choisis = [c for c in demandes if c in cas]
    print(f"cascade Python benchmark: the same call through our host and from Python "
          f"(cascade {cascade.__version__}), same seed")
    for c in demandes:
        if c not in cas:
            print(f"   no Python line for the case {c} (--liste lists those with one)")
    resume = []
    for nom in choisis:
        description, entrees, graine = cas[nom]
        resume += mesurer_cas(nom, description, entrees, graine, max(1, a.repetitions))
    print(f"\nSummary (load average at end {charge()})\n")
    print("| case | line | call (s) | ratio to our host | target |\n|---|---|---|---|---|")
    for nom, ligne, secondes, ratio, cible in resume:
        print(f"| {nom} | {ligne} | {secondes:.3f} | {ratio:.2f} | {cible} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
