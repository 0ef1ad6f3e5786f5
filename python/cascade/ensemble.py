"""Ensembles of realisations, one per seed, in this process or on a Dask cluster
(distributed.Client): results as files (one task per seed) or as statistics over the
realisations (mean, variance and moments of order q of the field at every node; one
task per block of consecutive seeds, merged on its worker).

The statistics are merged along a fixed binary tree over the seeds in their order,
so the same seeds give the same bytes whatever the number of workers, processes or
blocks. Each worker process imports cascade once and so loads each plug-in module
once, and keeps it for every task it runs.
"""
import contextlib
import contextvars
import os
import sys
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from ._plugins import silence
from .realisations import ecrire_realisation, realiser

# Statistics of a group of realisations: count, mean, sum of squared deviations from
# the mean, and the sum of Qr**q for each order q (in the order of `ordres`).
Statistiques = namedtuple("Statistiques", "nombre moyenne m2 ordres sommes")

VARIABLE_FILS = "CASCADE_THREADS"


def _sans_texte(silencieux):
    return silence() if silencieux else contextlib.nullcontext()


def _feuille(recette, graine, ordres, silencieux):
    """One realisation's statistics, its m2 None for zeros."""
    with _sans_texte(silencieux):
        Qr = realiser(recette, graine)[0]
    return Statistiques(1, Qr, None, tuple(ordres), tuple(Qr ** q for q in ordres))


def statistiques_d_une_realisation(recette, graine, ordres, silencieux=False):
    s = _feuille(recette, graine, ordres, silencieux)
    return s._replace(m2=np.zeros_like(s.moyenne))


def fusionner(a, b):
    """Statistics of two disjoint groups together (pairwise update of mean and m2), in
    new arrays: per element, with c = b.nombre / nombre and d = a.nombre * b.nombre /
    nombre, ecart = mb - ma, moyenne = ma + ecart * c, m2 = (m2a + m2b) + (ecart *
    ecart) * d and each sum sa + sb."""
    ordre = "F" if a.moyenne.flags.f_contiguous else "C"
    copie = a._replace(moyenne=np.array(a.moyenne, order=ordre),
                       m2=None if a.m2 is None else np.array(a.m2, order=ordre),
                       sommes=tuple(np.array(sa, order=ordre) for sa in a.sommes))
    return _fusionner_en_place(copie, b)


# Elements per slice of a merge: the slices of its arrays stay in cache.
TRANCHE = 16384


def _a_plat(tableau, ordre):
    """The elements of an array in the storage order `ordre` ("F" or "C"), a view
    when it is contiguous in that order."""
    return np.asarray(tableau, order=ordre).reshape(-1, order=ordre)


def _fusionner_en_place(a, b):
    """fusionner(a, b) written into a's arrays, slice by slice, for a group that nothing
    else holds; b is only read. A group's m2 may be None for zeros (one realisation)."""
    nombre = a.nombre + b.nombre
    part_b = b.nombre / nombre
    produit = a.nombre * b.nombre / nombre
    if b.moyenne.shape != a.moyenne.shape:
        raise ValueError("les realisations n'ont pas la meme grille !")
    m2 = a.m2 if a.m2 is not None else np.empty_like(a.moyenne)
    ordre = "F" if a.moyenne.flags.f_contiguous else "C"
    ecrits = (a.moyenne, m2, *a.sommes)
    if not all(x.flags[f"{ordre}_CONTIGUOUS"] and x.flags.writeable for x in ecrits):
        raise ValueError("statistiques a fusionner en place non contigues !")
    ma, mb, m2s = _a_plat(a.moyenne, ordre), _a_plat(b.moyenne, ordre), _a_plat(m2, ordre)
    m2a = None if a.m2 is None else m2s
    m2b = None if b.m2 is None else _a_plat(b.m2, ordre)
    sommes = [(_a_plat(sa, ordre), _a_plat(sb, ordre)) for sa, sb in zip(a.sommes, b.sommes)]
    # A missing m2 is zeros, and adding them changes no byte: 0 + m2 is m2 and
    # (0 + 0) + e is e, for m2 and e = (ecart * ecart) * produit are never -0.
    seul_m2 = m2b if m2a is None else m2a
    taille = ma.size
    ecarts, produits = np.empty(min(taille, TRANCHE)), np.empty(min(taille, TRANCHE))
    for debut in range(0, taille, TRANCHE):
        t = slice(debut, min(debut + TRANCHE, taille))
        n = t.stop - t.start
        ecart, pas = ecarts[:n], produits[:n]
        np.subtract(mb[t], ma[t], out=ecart)
        np.add(ma[t], np.multiply(ecart, part_b, out=pas), out=ma[t])
        np.multiply(ecart, ecart, out=ecart)
        if m2a is None and m2b is None:
            np.multiply(ecart, produit, out=m2s[t])
        elif m2a is None or m2b is None:
            np.add(seul_m2[t], np.multiply(ecart, produit, out=ecart), out=m2s[t])
        else:
            np.multiply(ecart, produit, out=ecart)
            np.add(m2a[t], m2b[t], out=m2s[t])
            np.add(m2s[t], ecart, out=m2s[t])
        for sa, sb in sommes:
            np.add(sa[t], sb[t], out=sa[t])
    return a._replace(nombre=nombre, m2=m2)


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


def reduire_en_flux(elements, fusion):
    """The tree of reduire_en_arbre, merged as the elements come: a group of 2**k
    neighbours is merged as soon as it is complete, and the incomplete groups left at
    the end from the right, so that at most one group of each size is held."""
    groupes = []  # (size, merged group), sizes strictly decreasing
    for x in elements:
        taille = 1
        while groupes and groupes[-1][0] == taille:
            x = fusion(groupes.pop()[1], x)
            taille *= 2
        groupes.append((taille, x))
    if not groupes:
        raise ValueError("aucune realisation")
    x = groupes.pop()[1]
    while groupes:
        x = fusion(groupes.pop()[1], x)
    return x


def _en_avance(fonction, arguments):
    """fonction(*a) for each a of `arguments`, in order, each made on a thread of its own
    while the caller uses the previous one (the plug-in's call releases the GIL): at
    most two results are held at a time."""
    contexte = contextvars.copy_context()  # silence() reaches the calls
    with ThreadPoolExecutor(max_workers=1) as fil:
        precedent = None
        for a in arguments:
            suivant = fil.submit(contexte.run, fonction, *a)
            if precedent is not None:
                yield precedent.result()
            precedent = suivant
        if precedent is not None:
            yield precedent.result()


def statistiques_d_un_bloc(recette, graines, ordres, silencieux=False, progression=None,
                           en_avance=True):
    """The statistics of the realisations of `graines` in this process, merged as they
    come along the tree of reduire_en_arbre: its fields are released once merged. With
    `en_avance`, the next realisation is made while the current one is merged."""
    arguments = [(recette, g, ordres, silencieux) for g in graines]
    feuilles = (_en_avance(_feuille, arguments) if en_avance
                else (_feuille(*a) for a in arguments))

    def comptees():
        for f in feuilles:
            yield f
            if progression is not None:
                progression()
    s = reduire_en_flux(comptees(), _fusionner_en_place)
    return s if s.m2 is not None else s._replace(m2=np.zeros_like(s.moyenne))


def resume(s):
    """The final statistics as a dict of arrays: nombre, moyenne, variance (divided by
    nombre - 1, or 0 for one realisation) and moment_<q> (the mean of Qr**q)."""
    variance = s.m2 / (s.nombre - 1) if s.nombre > 1 else np.zeros_like(s.m2)
    sortie = {"nombre": s.nombre, "moyenne": s.moyenne, "variance": variance}
    for q, somme in zip(s.ordres, s.sommes):
        sortie[f"moment_{q:g}"] = somme / s.nombre
    return sortie


def _disposition(s):
    """The axis along which a grid's slices are contiguous (its columns for F order, its
    rows otherwise), the grid's order and its shape."""
    ordre = "F" if s.moyenne.flags.f_contiguous else "C"
    return (s.moyenne.ndim - 1 if ordre == "F" else 0), ordre, s.moyenne.shape


def _bornes(etendue, k, nombre):
    return slice(etendue * k // nombre, etendue * (k + 1) // nombre)


def tranche_de(s, k, nombre):
    """Slice k of `nombre` of a group's statistics along the axis of _disposition, as
    views: the slices of a grid take each node once, in order."""
    axe, _, forme = _disposition(s)
    t = [slice(None)] * len(forme)
    t[axe] = _bornes(forme[axe], k, nombre)
    t = tuple(t)
    return s._replace(moyenne=s.moyenne[t], m2=None if s.m2 is None else s.m2[t],
                      sommes=tuple(x[t] for x in s.sommes))


def resume_des_tranches(*tranches):
    """The summary (see resume) of one slice of the grid from the same slice of each
    block, in the order of their seeds, merged along the tree of reduire_en_arbre."""
    return resume(reduire_en_arbre(tranches, fusionner))


def recoller(resumes, disposition):
    """The summary (see resume) of a whole grid from those of its slices, in order."""
    axe, ordre, forme = disposition
    sortie = {}
    for cle, valeur in resumes[0].items():
        if cle == "nombre":
            sortie[cle] = valeur
            continue
        tableau = np.empty(forme, dtype=valeur.dtype, order=ordre)
        t = [slice(None)] * len(forme)
        for k, r in enumerate(resumes):
            t[axe] = _bornes(forme[axe], k, len(resumes))
            tableau[tuple(t)] = r[cle]
        sortie[cle] = tableau
    return sortie


@contextlib.contextmanager
def _suivi(progression, total):
    """The function to call once per finished realisation: `progression` itself when it
    is callable, none for None or False, and for True a progress bar on standard error
    (tqdm's when it is installed, else a line "k/total realisations" rewritten)."""
    if progression is None or progression is False:
        yield None
        return
    if progression is not True:
        if not callable(progression):
            raise TypeError("progression doit etre None, True ou une fonction sans argument !")
        yield progression
        return
    try:
        from tqdm import tqdm
    except ImportError:
        tqdm = None
    if tqdm is not None:
        barre = tqdm(total=total, unit="realisation", file=sys.stderr)
        try:
            yield barre.update
        finally:
            barre.close()
        return
    faites = [0]

    def compter():
        faites[0] += 1
        print(f"\r{faites[0]}/{total} realisations", end="", file=sys.stderr, flush=True)
    try:
        yield compter
    finally:
        print(file=sys.stderr)


def _attendre(client, futures, progression, poids=None):
    """Waits for the futures; progression() is called poids[k] times (1 by default) as
    future k completes."""
    if progression is not None:
        from distributed import as_completed
        rang = {f.key: k for k, f in enumerate(futures)}
        for f in as_completed(futures):
            for _ in range(1 if poids is None else poids[rang[f.key]]):
                progression()


def coeurs_disponibles():
    """Cores in the CPU set of this process."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


# The C library's allocator in the workers (set before they start): blocks up to 32 MB
# come from its heap and freed memory stays there for the next field, instead of Dask's
# default that returns every freed block to the system, so that each field's arrays
# (a plug-in's outputs, NumPy's temporaries) are fresh pages again, faulted in one by one.
ALLOCATEUR_WORKERS = {"MALLOC_MMAP_THRESHOLD_": 1 << 25, "MALLOC_TRIM_THRESHOLD_": 1 << 28}


def grappe_locale(n_workers, fils=None, taches_par_worker=1, **options):
    """A distributed.LocalCluster of `n_workers` processes of `taches_par_worker` Dask
    threads each (one by default), the plug-ins of each worker on `fils` threads
    (CASCADE_THREADS in its environment): by default the value of CASCADE_THREADS here,
    or else the cores shared among the workers' Dask threads, so that the workers' calls
    do not compete for the same cores. The workers keep the memory they free for their
    next fields (ALLOCATEUR_WORKERS). The workers ignore SIGINT and SIGTERM (dask_setup)
    and leave the report of a failed task to the driver."""
    import dask
    from distributed import LocalCluster
    if fils is None:
        fils = os.environ.get(VARIABLE_FILS) or str(
            max(1, coeurs_disponibles() // (n_workers * taches_par_worker)))
    options.setdefault("dashboard_address", ":0")
    # The workers' own INFO lines (a killed run's stale folders purged, a preload run)
    # are not shown, unless the Dask configuration of the environment says otherwise.
    journal = {"DASK_LOGGING__DISTRIBUTED": os.environ.get("DASK_LOGGING__DISTRIBUTED", "warning")}
    avant_le_lancement = {f"distributed.nanny.pre-spawn-environ.{cle}": valeur
                          for cle, valeur in {**ALLOCATEUR_WORKERS, **journal}.items()}
    options["preload"] = [__name__, *options.get("preload", ())]
    with dask.config.set(avant_le_lancement), _signaux_ignores():
        return LocalCluster(n_workers=n_workers, threads_per_worker=taches_par_worker, processes=True,
                            env={VARIABLE_FILS: str(fils)}, **options)


@contextlib.contextmanager
def _signaux_ignores():
    """SIGINT and SIGTERM ignored while the workers start, so that they are born ignoring
    them (from the main thread only, where Python sets handlers)."""
    import signal
    import threading
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    anciens = {n: signal.signal(n, signal.SIG_IGN) for n in (signal.SIGINT, signal.SIGTERM)}
    try:
        yield
    finally:
        for n, ancien in anciens.items():
            signal.signal(n, ancien)


def dask_setup(worker):
    """Dask's hook in each worker of grappe_locale (which preloads this module), and in
    each one Dask starts again in place of another: SIGINT and SIGTERM ignored, since a
    terminal or a batch system signals the whole process group and the driver alone
    stops the cluster. Two notes of the worker's are dropped: that of a failed task
    ("Compute Failed", its arguments and exception), since the driver gets the same
    exception from its wait and reports it (the command line in one line), and a task
    cut short by an interruption is no failure to tell about; and "Scheduler was unaware
    of this worker", a heartbeat crossing the scheduler's removal of the worker as the
    driver stops the cluster."""
    import logging
    import signal
    import threading
    logging.getLogger("distributed.worker").addFilter(_sans_notes_de_l_arret)
    if threading.current_thread() is threading.main_thread():
        for numero in (signal.SIGINT, signal.SIGTERM):
            signal.signal(numero, signal.SIG_IGN)


def _sans_notes_de_l_arret(enregistrement):
    message = enregistrement.getMessage()
    return not (message.startswith("Compute Failed")
                or message.startswith("Scheduler was unaware of this worker"))


def taille_de_bloc(nombre, taches):
    """The largest power of two whose `taches` blocks of seeds (tasks) do not exceed
    `nombre` seeds, or 1."""
    taille = 1
    while 2 * taille * taches <= nombre:
        taille *= 2
    return taille


def statistiques(recette, graines, ordres=(2,), client=None, progression=None,
                 silencieux=False, taille_bloc=None, en_avance=None):
    """Mean, variance and moments of the field over the realisations of `graines`,
    in this process (client None) or on the cluster of a distributed.Client;
    `silencieux` drops the zoom's printed line, on the workers too.

    On a cluster, each task makes a block of `taille_bloc` consecutive seeds (a power
    of two; by default the largest that gives one block per Dask thread) and merges
    them on its worker; the blocks are merged on the cluster, one slice of the grid
    per worker, and only the final statistics reach the client. The bytes are the
    same for every block size and number of workers. With
    `en_avance` (the default, None), each process makes its next realisation while it
    merges the current one, and otherwise one after the other (the same bytes): the
    merge takes cores the plug-in's call leaves idle, in this process and on a
    cluster's workers alike. `progression`: None, a function called once per finished
    realisation, or True for a progress bar on standard error.

    Returns a dict (ensemble.resume): "nombre" (the count), "moyenne", "variance" and
    "moment_<q>" for each order q (f"moment_{q:g}"), arrays of the field's shape."""
    graines = list(graines)
    with _suivi(progression, len(graines)) as suivi:
        return _statistiques(recette, graines, tuple(ordres), client, suivi, silencieux,
                             taille_bloc, True if en_avance is None else en_avance)


def _statistiques(recette, graines, ordres, client, progression, silencieux, taille_bloc,
                  en_avance):
    if client is None:
        return resume(statistiques_d_un_bloc(recette, graines, ordres, silencieux,
                                             progression, en_avance))
    if not graines:
        raise ValueError("aucune realisation")
    fils_des_workers = client.nthreads()  # {address: Dask threads}
    if taille_bloc is None:
        taille_bloc = taille_de_bloc(len(graines), max(1, sum(fils_des_workers.values())))
    elif not (isinstance(taille_bloc, int) and taille_bloc >= 1
              and taille_bloc & (taille_bloc - 1) == 0):
        raise ValueError("taille_bloc doit etre une puissance de deux !")
    blocs = [graines[k:k + taille_bloc] for k in range(0, len(graines), taille_bloc)]
    # Block b on the b-th Dask thread of the cluster (in turn when there are more
    # blocks), its slices below on the same worker: only slices travel between workers,
    # never a whole block's statistics. A loose placement: a block goes elsewhere when
    # its worker is gone.
    places = [w for w, n in fils_des_workers.items() for _ in range(n)]
    lieux = [dict(workers=[places[b % len(places)]], allow_other_workers=True)
             for b in range(len(blocs))]
    futures = [client.submit(statistiques_d_un_bloc, recette, b, ordres, silencieux,
                             None, en_avance, pure=False, **lieu)
               for b, lieu in zip(blocs, lieux)]
    _attendre(client, futures, progression, [len(b) for b in blocs])
    if len(futures) == 1:
        return client.gather(client.submit(resume, futures[0], pure=False), direct=True)
    # The blocks are merged slice by slice of their grid (the merge works node by node,
    # so each slice gets the bytes of the whole), each slice's tree in one task on its
    # own worker: every worker sends and merges a share of the blocks instead of one
    # worker all, and the client gathers the slices' summaries straight from the workers.
    workers = list(fils_des_workers)
    tranches = len(workers)  # a grid narrower than that leaves some slices empty
    disposition = client.submit(_disposition, futures[0], pure=False, **lieux[0])
    resumes = []
    for k in range(tranches):
        parts = [client.submit(tranche_de, f, k, tranches, pure=False, **lieu)
                 for f, lieu in zip(futures, lieux)]
        resumes.append(client.submit(resume_des_tranches, *parts, workers=[workers[k]],
                                     allow_other_workers=True, pure=False))
    disposition, *resumes = client.gather([disposition, *resumes], direct=True)
    return recoller(resumes, disposition)


def _fichiers_d_une_realisation(recette, graine, dossier, prefixe, options, silencieux=False):
    with _sans_texte(silencieux):
        resultats = realiser(recette, graine)
    return [str(c) for c in ecrire_realisation(dossier, prefixe, graine, resultats, recette, **options)]


def fichiers(recette, graines, dossier, prefixe, client=None, progression=None,
             silencieux=False, **options):
    """Writes each realisation's files (see ecrire_realisation) into `dossier`, which
    the workers must see; returns the paths, seed by seed. `silencieux` drops the
    zoom's printed line, on the workers too. `progression` as for statistiques."""
    graines = list(graines)
    with _suivi(progression, len(graines)) as suivi:
        return _fichiers(recette, graines, dossier, prefixe, client, suivi, silencieux, options)


def _fichiers(recette, graines, dossier, prefixe, client, progression, silencieux, options):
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
