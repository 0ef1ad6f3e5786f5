"""The calibration of ajuster_cascade's errors and of its residual warning, measured on
seeded ensembles of hidden parameter sets (sets the fit was never tuned on).

    python3 -m cascade.calibration_ajustement [--ensembles N] [--processus P]

prints, for each set and each kind of observation, how often the fitted parameters lie
within two of their errors of the truth and the mean of z = (fitted - true)/error, then
the totals with their binomial standard errors, and how often the residual warning
("L'ajustement est mediocre ...") fires on these fits of the exact law. Every fit takes
ajuster_cascade's defaults, as a user gets them (the parametric bootstrap's errors with
40 replicates), unless --erreurs says otherwise (0: the jackknife's).

Ensemble e of set k for observation kind o draws its fields with the seeds
GRAINE_CALIBRATION + 100000 o + 1000 k + max(10, M) e + g (g the field, M the fields
of an ensemble; at most 31 ensembles of 32 fields), and the bootstrap's
first seed is that of its first field plus 777 (CASCADE_GRAINE). The same numbers come
out on any machine, at any thread count and any number of processes.
"""
import argparse
import math
import os
import sys
import warnings
from typing import List, NamedTuple, Optional

import numpy as np

from .fonctions import LOIS as TABLE_LOIS, ajuster, simuler

__all__ = ["Jeu", "Observation", "JEUX", "OBSERVATIONS", "mesurer", "resumer", "GRAINE_CALIBRATION"]


class Jeu(NamedTuple):
    """A hidden parameter set: law, parameters, motif."""
    nom: str
    type_loi: int
    parametres: tuple
    motif: int
    angle: int
    forme: Optional[tuple] = None


# Ten sets over the four laws and three motif classes (a fixed multiplicative disc, the
# squared cosine shaper, a turned ellipse), spread over each law's range of intermittency
# and none of them a set of the recovery table.
ELLIPSE = (0.5, 0.3, 0.0)
JEUX = (
    Jeu("law 1, disc", 1, (-0.06, 0.12, 1.2), 2, 0),
    Jeu("law 1, turned ellipse", 1, (-0.125, 0.25, 0.8), 7, 1, ELLIPSE),
    Jeu("law 2, disc", 2, (0.8, 0.0, 0.7), 2, 0),
    Jeu("law 2, squared cosine", 2, (0.4, 0.0, 1.5), 3, 0),
    Jeu("law 3, turned ellipse", 3, (0.65, 0.0, 1.2), 7, 1, ELLIPSE),
    Jeu("law 3, disc", 3, (0.75, 0.0, 0.8), 2, 0),
    Jeu("law 3, squared cosine", 3, (0.55, 0.0, 1.0), 3, 0),
    Jeu("law 4, disc", 4, (1.8, 0.08, 1.0), 2, 0),
    Jeu("law 4, turned ellipse", 4, (1.3, 0.12, 0.8), 7, 1, ELLIPSE),
    Jeu("law 1, squared cosine", 1, (-0.09, 0.18, 1.4), 3, 0),
)


class Observation(NamedTuple):
    """What one fit sees: n_champs fields of (cote/dx + 1)^2 nodes over [0, cote]^2."""
    nom: str
    n_champs: int
    cote: float


DX = 1.0 / 256
OBSERVATIONS = (
    Observation("stacks of 8 fields 257 x 257", 8, 1.0),
    Observation("stacks of 3 fields 257 x 257", 3, 1.0),
    Observation("single fields 513 x 513", 1, 2.0),
    Observation("stacks of 16 fields 257 x 257", 16, 1.0),
    Observation("stacks of 32 fields 257 x 257", 32, 1.0),
)
GRAINE_CALIBRATION = 300000


class Ajustement(NamedTuple):
    """One fit: its free parameters' z, and whether the residual warning fired."""
    z: tuple            # (index into [a, b, densite], z or NaN when no finite error)
    mediocre: bool


def graine_de(o: int, k: int, e: int) -> int:
    return GRAINE_CALIBRATION + 100000 * o + 1000 * k + max(10, OBSERVATIONS[o].n_champs) * e


def libres(jeu: Jeu) -> List[int]:
    """The parameters the defaults fit: law 1's mu is tied, laws 2 and 3 have no b."""
    loi = TABLE_LOIS[jeu.type_loi]
    return [j for j, nom in enumerate(loi["parametres"])
            if nom is not None and not (loi["mu_lie"] and j == 0)]


def ajuster_un(o: int, k: int, e: int, erreurs: Optional[int] = None) -> Ajustement:
    """Ensemble e of set k under observation kind o, fitted with the defaults."""
    jeu, obs = JEUX[k], OBSERVATIONS[o]
    graine = graine_de(o, k, e)
    forme = None if jeu.forme is None else list(jeu.forme)
    champs = [simuler(obs.cote, obs.cote, DX, DX, jeu.type_loi, list(jeu.parametres), jeu.motif,
                      jeu.angle, forme, graine=graine + g).Qr for g in range(obs.n_champs)]
    pile = champs[0] if obs.n_champs == 1 else np.stack(champs, axis=2)
    ancienne = os.environ.get("CASCADE_GRAINE")
    os.environ["CASCADE_GRAINE"] = str(graine + 777)
    try:
        with warnings.catch_warnings(record=True) as averti:
            warnings.simplefilter("always")
            a = ajuster(pile, DX, jeu.type_loi, jeu.motif, jeu.angle, forme, erreurs=erreurs)
    finally:
        if ancienne is None:
            del os.environ["CASCADE_GRAINE"]
        else:
            os.environ["CASCADE_GRAINE"] = ancienne
    z = []
    for j in libres(jeu):
        s = float(a.erreurs[j])
        z.append((j, (float(a.parametres_loi[j]) - jeu.parametres[j]) / s
                  if s > 0 and math.isfinite(s) else math.nan))
    mediocre = any("mediocre" in str(w.message) for w in averti)
    return Ajustement(tuple(z), mediocre)


def _tache(args):
    return args[:3], ajuster_un(*args)


def _initialiser():
    os.environ["CASCADE_THREADS"] = "1"


def mesurer(n_ensembles: int, observations=None, jeux=None, processus: int = 1,
            erreurs: Optional[int] = None, journal=None) -> dict:
    """{(o, k): [Ajustement of each ensemble]} for the observation kinds and sets given."""
    observations = range(len(OBSERVATIONS)) if observations is None else observations
    jeux = range(len(JEUX)) if jeux is None else jeux
    taches = [(o, k, e, erreurs) for o in observations for k in jeux for e in range(n_ensembles)]
    if processus > 1:
        import multiprocessing
        with multiprocessing.get_context("fork").Pool(processus, _initialiser) as pool:
            faits = {}
            for cle, a in pool.imap_unordered(_tache, taches):
                faits[cle] = a
                if journal is not None:
                    print(cle, a, file=journal, flush=True)
    else:
        faits = dict(_tache(t) for t in taches)
    resultats = {}
    for o, k, e, _ in taches:
        resultats.setdefault((o, k), []).append(faits[(o, k, e)])
    return resultats


class Resume(NamedTuple):
    dedans: int
    total: int
    mediocres: int
    fits: int

    @property
    def couverture(self) -> float:
        return self.dedans / self.total

    @property
    def erreur(self) -> float:
        """The coverage's binomial standard error at the normal law's 95.45 %."""
        return math.sqrt(0.9545 * 0.0455 / self.total)


def statistiques_z(ajustements: List[Ajustement], j: int):
    """(within two errors, count, mean z, its standard error) of parameter j."""
    z = np.array([v for a in ajustements for (i, v) in a.z if i == j])
    dedans = int(np.sum(np.abs(z) <= 2))  # NaN (no error given) counts as outside
    finis = z[np.isfinite(z)]
    moyenne = float(np.mean(finis)) if finis.size else math.nan
    erreur = float(np.std(finis, ddof=1) / math.sqrt(finis.size)) if finis.size > 1 else math.nan
    return dedans, z.size, moyenne, erreur


def resumer(resultats: dict) -> Resume:
    dedans = total = mediocres = fits = 0
    for (o, k), ajustements in resultats.items():
        for j in libres(JEUX[k]):
            d, n, _, _ = statistiques_z(ajustements, j)
            dedans += d
            total += n
        mediocres += sum(a.mediocre for a in ajustements)
        fits += len(ajustements)
    return Resume(dedans, total, mediocres, fits)


def lignes_table(resultats: dict) -> List[str]:
    """The table's rows in Markdown: observation, set, parameter, coverage, mean z."""
    lignes = []
    for (o, k), ajustements in sorted(resultats.items()):
        jeu = JEUX[k]
        noms = TABLE_LOIS[jeu.type_loi]["parametres"]
        for j in libres(jeu):
            d, n, m, s = statistiques_z(ajustements, j)
            lignes.append(f"| {OBSERVATIONS[o].nom} | {jeu.nom} | {noms[j]} = {jeu.parametres[j]:g} | "
                          f"{d} of {n} ({100 * d / n:.0f} %) | {m:+.2f} ± {s:.2f} |")
    return lignes


def main(argv=None) -> int:
    analyseur = argparse.ArgumentParser(prog="python3 -m cascade.calibration_ajustement",
                                        description=__doc__.split("\n\n")[0])
    analyseur.add_argument("--ensembles", type=int, default=40, help="ensembles per set (default 40)")
    analyseur.add_argument("--processus", type=int, default=1, help="worker processes (default 1)")
    analyseur.add_argument("--observations", type=str, default=None,
                           help="observation kinds, as 0,1,2 (default all)")
    analyseur.add_argument("--erreurs", type=int, default=None,
                           help="ajuster_cascade's errors input (default: its own default)")
    args = analyseur.parse_args(argv)
    observations = None if args.observations is None else [int(v) for v in args.observations.split(",")]
    resultats = mesurer(args.ensembles, observations, processus=args.processus, erreurs=args.erreurs,
                         journal=sys.stderr)
    print("| observation | set | parameter | within two errors | mean z |")
    print("| --- | --- | --- | ---: | ---: |")
    for ligne in lignes_table(resultats):
        print(ligne)
    print()
    for o in sorted({o for o, _ in resultats}):
        r = resumer({c: v for c, v in resultats.items() if c[0] == o})
        print(f"{OBSERVATIONS[o].nom}: {r.dedans} of {r.total} within two errors "
              f"({100 * r.couverture:.1f} % ± {100 * r.erreur:.1f}); residual warning on {r.mediocres} "
              f"of {r.fits} fits ({100 * r.mediocres / r.fits:.1f} % ± "
              f"{100 * math.sqrt(max(r.mediocres, 1) / r.fits * (1 - r.mediocres / r.fits)) / math.sqrt(r.fits):.1f})")
    r = resumer(resultats)
    print(f"all: {r.dedans} of {r.total} within two errors ({100 * r.couverture:.1f} % ± {100 * r.erreur:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
