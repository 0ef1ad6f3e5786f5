"""Times analyser_champ on a 4097 x 4097 simulated field, every power-of-two side and
ten orders: the trace moments (K(q), its errors and M(q, l), the first three outputs),
threaded and on the plain path, beside a plain NumPy implementation of the same trace
moments, then the whole call (eleven outputs) threaded and on the plain path, then
integrer_champ of the field (mirrored borders, H = 0.4) threaded and on the plain path,
then ajuster_cascade with its default errors (the parametric bootstrap, 40 replicates)
on a seeded stack of 16 fields 513 x 513 (law 1, disc), threaded, timed once.
The threaded and plain results must be the same bytes, and NumPy's moments must agree
with them to rounding.

    PYTHONPATH=build-banc/python /usr/bin/python3 bench/banc_analyse.py [--repetitions N]
"""
import argparse
import os
import time
import warnings

import numpy as np

import cascade


def moments_numpy(champ, cotes, ordres):
    """M(q, l): box sums over disjoint s x s boxes, divided by their mean, to the power q."""
    M = np.empty((len(ordres), len(cotes)))
    for c, s in enumerate(cotes):
        ny, nx = (champ.shape[0] // s) * s, (champ.shape[1] // s) * s
        b = champ[:ny, :nx].reshape(ny // s, s, nx // s, s).sum(axis=(1, 3))
        r = b / b.mean()
        for k, q in enumerate(ordres):
            M[k, c] = np.mean(r ** q)
    return M


def meilleur(fonction, n):
    temps = []
    for _ in range(n):
        t = time.perf_counter()
        resultat = fonction()
        temps.append(time.perf_counter() - t)
    return min(temps), resultat


def banc_bootstrap():
    """ajuster_cascade's default fit (the parametric bootstrap's errors, 40 replicates) of a
    seeded stack of 16 fields 513 x 513 over [0, 2]^2 (law 1, disc), threaded, timed once
    (a call of several seconds); the stack's simulation is not timed."""
    pile = np.stack([cascade.simuler(2, 2, 1 / 256, 1 / 256, 1, [-0.1, 0.2, 1], 2,
                                     graine=3000 + g).Qr for g in range(16)], axis=2)
    with warnings.catch_warnings():
        # The fit's own warnings (sigma2 and densite correlated on this stack) are not timed.
        warnings.simplefilter("ignore")
        t = time.perf_counter()
        cascade.ajuster_cascade(pile, 1 / 256, 1, 2, 0, [], graine=3777, nargout=2)
        return time.perf_counter() - t


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--repetitions", type=int, default=3)
    n = p.parse_args().repetitions
    dx = 1 / 4096
    Qr = cascade.simuler(1, 1, 1 / 2048, dx, 1, [0, 0.1, 1], 2, graine=42).Qr
    ordres = np.linspace(0.25, 2.5, 10)
    cotes = [2 ** j for j in range(13)]
    lignes = []
    for nom, chemin in (("threaded", None), ("plain", "simple")):
        if chemin:
            os.environ["CASCADE_CHEMIN"] = chemin
        t, r = meilleur(lambda: cascade.analyser_champ(Qr, dx, ordres, cotes, nargout=3), n)
        os.environ.pop("CASCADE_CHEMIN", None)
        lignes.append((nom, t, r))
    t_np, M_np = meilleur(lambda: moments_numpy(Qr, cotes, ordres), n)
    touts = []
    for chemin in (None, "simple"):
        if chemin:
            os.environ["CASCADE_CHEMIN"] = chemin
        touts.append(meilleur(lambda: cascade.analyser_champ(Qr, dx, ordres, cotes, nargout=11), n))
        os.environ.pop("CASCADE_CHEMIN", None)
    integrations = []
    for chemin in (None, "simple"):
        if chemin:
            os.environ["CASCADE_CHEMIN"] = chemin
        integrations.append(meilleur(lambda: cascade.integrer_champ(Qr, 0.4, dx), n))
        os.environ.pop("CASCADE_CHEMIN", None)
    if integrations[0][1].tobytes() != integrations[1][1].tobytes():
        raise SystemExit("FAILED: threaded and plain integrations differ")
    if any(a.tobytes() != b.tobytes() for a, b in zip(lignes[0][2], lignes[1][2])):
        raise SystemExit("FAILED: threaded and plain trace moments differ")
    if any(a.tobytes() != b.tobytes() for a, b in zip(touts[0][1], touts[1][1])):
        raise SystemExit("FAILED: threaded and plain whole calls differ")
    t_bootstrap = banc_bootstrap()
    ecart = np.max(np.abs(lignes[0][2][2] / M_np - 1))
    charge = ", ".join(f"{c:.1f}" for c in os.getloadavg())
    print(f"analyser_champ 4097 x 4097, 13 sides, 10 orders, {os.cpu_count()} cores, "
          f"load average {charge}")
    for nom, t, _ in lignes:
        print(f"  trace moments, {nom:9s} {t:8.3f} s")
    print(f"  trace moments, NumPy    {t_np:8.3f} s; relative gap to ours {ecart:.1e}")
    for nom, (t, _) in zip(("threaded", "plain"), touts):
        print(f"  whole call (double trace moments at the default eta, spectrum, distributions), "
              f"{nom:8s} {t:8.3f} s")
    for nom, (t, _) in zip(("threaded", "plain"), integrations):
        print(f"  integrer_champ (mirrored borders, H = 0.4), {nom:8s} {t:8.3f} s")
    print(f"ajuster_cascade, stack of 16 fields 513 x 513, law 1 disc, bootstrap of 40, threaded "
          f"{t_bootstrap:8.3f} s (load average after it "
          f"{', '.join(f'{c:.1f}' for c in os.getloadavg())})")


if __name__ == "__main__":
    main()
