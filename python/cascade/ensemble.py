"""Ensembles of realisations, one per seed, in this process or on a Dask cluster
(distributed.Client): one task per seed, results as files or as statistics over the
realisations (mean, variance and moments of order q of the field at every node).

The statistics are merged along a fixed binary tree over the seeds in their order,
so the same seeds give the same bytes whatever the number of workers or processes.
Each worker process imports cascade once and so loads each plug-in module once.
"""
import contextlib
from collections import namedtuple

import numpy as np

from ._plugins import silence
from .realisations import ecrire_realisation, realiser

# Statistics of a group of realisations: count, mean, sum of squared deviations from
# the mean, and the sum of Qr**q for each order q (in the order of `ordres`).
Statistiques = namedtuple("Statistiques", "nombre moyenne m2 ordres sommes")


def _sans_texte(silencieux):
    return silence() if silencieux else contextlib.nullcontext()


def statistiques_d_une_realisation(recette, graine, ordres, silencieux=False):
    with _sans_texte(silencieux):
        Qr = realiser(recette, graine)[0]
    return Statistiques(1, Qr, np.zeros_like(Qr), tuple(ordres),
                        tuple(Qr ** q for q in ordres))


def fusionner(a, b):
    """Statistics of two disjoint groups together (pairwise update of mean and m2)."""
    nombre = a.nombre + b.nombre
    ecart = b.moyenne - a.moyenne
    moyenne = a.moyenne + ecart * (b.nombre / nombre)
    m2 = a.m2 + b.m2 + ecart * ecart * (a.nombre * b.nombre / nombre)
    sommes = tuple(sa + sb for sa, sb in zip(a.sommes, b.sommes))
    return Statistiques(nombre, moyenne, m2, a.ordres, sommes)


def reduire_en_arbre(elements, fusion):
    """Merges a list pairwise, neighbours first, level by level: the tree depends only
    on the length of the list."""
    niveau = list(elements)
    if not niveau:
        raise ValueError("aucune realisation")
    while len(niveau) > 1:
        suivant = [fusion(niveau[k], niveau[k + 1]) for k in range(0, len(niveau) - 1, 2)]
        if len(niveau) % 2:
            suivant.append(niveau[-1])
        niveau = suivant
    return niveau[0]


def resume(s):
    """The final statistics as a dict of arrays: nombre, moyenne, variance (divided by
    nombre - 1, or 0 for one realisation) and moment_<q> (the mean of Qr**q)."""
    variance = s.m2 / (s.nombre - 1) if s.nombre > 1 else np.zeros_like(s.m2)
    sortie = {"nombre": s.nombre, "moyenne": s.moyenne, "variance": variance}
    for q, somme in zip(s.ordres, s.sommes):
        sortie[f"moment_{q:g}"] = somme / s.nombre
    return sortie


def _attendre(client, futures, progression):
    if progression is not None:
        from distributed import as_completed
        for _ in as_completed(futures):
            progression()


def statistiques(recette, graines, ordres=(2,), client=None, progression=None,
                 silencieux=False):
    """Mean, variance and moments of the field over the realisations of `graines`,
    in this process (client None) or on the cluster of a distributed.Client;
    `silencieux` drops the zoom's printed line, on the workers too."""
    graines = list(graines)
    if client is None:
        parts = []
        for g in graines:
            parts.append(statistiques_d_une_realisation(recette, g, ordres, silencieux))
            if progression is not None:
                progression()
        return resume(reduire_en_arbre(parts, fusionner))
    futures = [client.submit(statistiques_d_une_realisation, recette, g, tuple(ordres),
                             silencieux, pure=False) for g in graines]
    _attendre(client, futures, progression)
    total = reduire_en_arbre(futures, lambda a, b: client.submit(fusionner, a, b, pure=False))
    return resume(total.result())


def _fichiers_d_une_realisation(recette, graine, dossier, prefixe, options, silencieux=False):
    with _sans_texte(silencieux):
        resultats = realiser(recette, graine)
    return [str(c) for c in ecrire_realisation(dossier, prefixe, graine, resultats, recette, **options)]


def fichiers(recette, graines, dossier, prefixe, client=None, progression=None,
             silencieux=False, **options):
    """Writes each realisation's files (see ecrire_realisation) into `dossier`, which
    the workers must see; returns the paths, seed by seed. `silencieux` drops the
    zoom's printed line, on the workers too."""
    graines = list(graines)
    if client is None:
        chemins = []
        for g in graines:
            chemins.append(_fichiers_d_une_realisation(recette, g, dossier, prefixe, options,
                                                       silencieux))
            if progression is not None:
                progression()
        return chemins
    futures = [client.submit(_fichiers_d_une_realisation, recette, g, str(dossier), prefixe,
                             options, silencieux, pure=False) for g in graines]
    _attendre(client, futures, progression)
    return client.gather(futures)
