"""Fields larger than one machine: a simulation made tile by tile, in this process or on
a Dask cluster, written to a Zarr store with the bytes a whole simuler_cascade call with
the same seed would give, whatever its size (node and candidate counts past 2**31).

    >>> import cascade
    >>> g = cascade.geant.geant("champ.zarr", 4, 4, 1/64, 1/256, 1, [0, 0.1, 1], 2, graine=7)
    >>> g      # tiles of at most 1024 nodes a side, evened out: no one-node sliver
    ChampGeant(1025 x 1025 nodes, 42296 pulses, tiles 513 x 513, seed 7, champ.zarr)
    >>> s = cascade.simuler(4, 4, 1/64, 1/256, 1, [0, 0.1, 1], 2, graine=7)
    >>> g.dataset().Qr.values.tobytes() == s.Qr.tobytes()    # xarray, lazy (dask)
    True
    >>> z = g.zoomer([1, 1, 0.5, 0.5], 1/1024, 1/256, graine=8)   # reads 1 tile
    nombre de points tires : 10021
    >>> z.Qr.shape
    (513, 513)

The work, linear in the candidates and the nodes (no tile redraws the whole stream):

1. The driver walks the generator's stream once, skipping words without tempering
   them (about a nanosecond a word), and notes the state where each block of
   candidates starts; each block is a task that counts the candidates the whole grid
   keeps. The prefix sums give each block the rank of its first kept pulse, hence
   where its angle words and its law words start in the stream.
2. Law 1 only: blocks of polar pairs are counted the same way (accepted pairs per
   block), so that each block of candidates knows the state before its first pair.
3. Each block of candidates is drawn again, with its angles and multipliers, and each
   kept pulse is routed to the tiles whose nodes it reaches; the block's routed pulses
   are written, ordered by tile, to a scratch file in the store being made.
4. Each tile is a task that reads its pulses from every block's file (in block order,
   hence in the whole call's order), computes its block of the field and writes it as
   one chunk of Qr, with its draws (draw matrix and ranks) under tirages/ and rangs/.

The store holds Qr(y, x) with the node coordinates x and y, the CF-style attributes of
cascade.fichiers (the inputs, the seed, the version), the tile sides, the counts, the
zone list of the whole call (when its pulse count fits in 32 bits) and the digests its
readers check. It is made beside its path and takes it once complete; a run stopped at
any moment is resumed by the same call (cascade.stockage_geant says how). The scratch
files are removed at the end. On a cluster the store's folder must be one that every
worker sees.
"""
import dataclasses
import hashlib
import math
import os
import shutil
import time
import warnings
from collections.abc import Mapping
from pathlib import Path

import numpy as np

from . import _geant, fichiers, fonctions
from . import stockage_geant as S
from ._plugins import CascadeError, CascadeWarning, vers_tableau
from ._version import __version__

__all__ = ["geant", "essai_a_blanc", "grappe_locale", "tuiles_a_verifier", "ChampGeant", "ouvrir",
           "Verification",
           "DTYPE_IMPULSION", "Pavage", "Plan", "plan"]

# A routed pulse as the native passes write it: its rank in the whole call, its draw
# record (one column of the draw matrix) and its node ranges on the whole grid.
DTYPE_IMPULSION = np.dtype([("rang", "<i8"), ("tirage", "<f8", (6,)), ("bornes", "<i4", (4,))])
assert DTYPE_IMPULSION.itemsize == _geant.OCTETS_IMPULSION

GRAINE_MAX = 4294967295
# Attempted polar pairs per counting task (law 1) and candidates per task by default.
PAIRES_PAR_TACHE = 1 << 22
CANDIDATS_PAR_TACHE = 1 << 22
# By default, at least two blocks of candidates per Dask thread, of at least this many.
CANDIDATS_MINIMUM = 1 << 17
# The share of the polar pairs accepted (pi / 4).
ACCEPTATION = math.pi / 4


def _erreur(message):
    return CascadeError("geant", message, "cascade:geant")


def _entrees(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme):
    valeurs = [x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle]
    if forme is not None:
        valeurs.append(forme)
    entrees = []
    for v in valeurs:
        a = vers_tableau(v)
        if a.dtype != np.float64:
            raise _erreur("les entrees doivent etre des reels !")
        entrees.append(np.asfortranarray(a))
    return entrees


# The checked request of each set of inputs, once per process.
_REQUETES = {}


def _cle(entrees):
    h = hashlib.sha256()
    for a in entrees:
        h.update(repr(a.shape).encode())
        h.update(np.asfortranarray(a).tobytes("F"))
    return h.hexdigest()


def _requete(entrees):
    cle = _cle(entrees)
    r = _REQUETES.get(cle)
    if r is None:
        try:
            r = _geant.Requete(entrees)
        except ValueError as e:
            raise _erreur(str(e)) from None
        if len(_REQUETES) > 16:
            _REQUETES.clear()
        _REQUETES[cle] = r
    return r


class Pavage:
    """The tiles of an ny x nx grid: cote_x columns and cote_y rows each, the last ones
    shorter; tile t is column t % tuiles_x, row t // tuiles_x."""

    def __init__(self, nx, ny, cote_x, cote_y):
        self.nx, self.ny, self.cote_x, self.cote_y = nx, ny, cote_x, cote_y
        self.tuiles_x = -(-nx // cote_x)
        self.tuiles_y = -(-ny // cote_y)

    @property
    def n_tuiles(self):
        return self.tuiles_x * self.tuiles_y

    def fenetre(self, t):
        """The nodes of tile t: first column, first row, columns, rows (0-based)."""
        a, b = t % self.tuiles_x, t // self.tuiles_x
        i0, j0 = a * self.cote_x, b * self.cote_y
        return i0, j0, min(self.cote_x, self.nx - i0), min(self.cote_y, self.ny - j0)

    def nom(self, t):
        """The name of tile t's draws in a store: <column>_<row>."""
        return f"{t % self.tuiles_x}_{t // self.tuiles_x}"


class Plan(Pavage):
    """The cut of a giant field's work: its blocks of candidates (their counts) and its
    tiles (their sides); n_candidats, the whole call's candidate count."""

    def __init__(self, requete, tuile, candidats_par_tache, taches_simultanees=1,
                 plafond_memoire=None):
        super().__init__(requete.nx, requete.ny, *tuile)
        self.n_candidats = int(requete.candidats)
        if candidats_par_tache is None:
            voulus = -(-self.n_candidats // max(1, 2 * taches_simultanees))
            plafond = CANDIDATS_PAR_TACHE if plafond_memoire is None else \
                min(CANDIDATS_PAR_TACHE, plafond_memoire)
            candidats_par_tache = max(CANDIDATS_MINIMUM, min(plafond, voulus))
        taille = int(candidats_par_tache)
        self.blocs = [min(taille, self.n_candidats - d) for d in range(0, self.n_candidats, taille)]

    def __repr__(self):
        return (f"Plan({self.ny} x {self.nx} nodes ({self.nx * self.ny} in all), "
                f"{self.n_candidats} candidates in {len(self.blocs)} blocks, "
                f"{self.tuiles_y} x {self.tuiles_x} tiles of {self.cote_y} x {self.cote_x})")


# The default tile side, and the floor of an explicit one (a grid side shorter than
# the floor is one tile): below it a store is mostly its files' overhead.
COTE_DEFAUT = 1024
COTE_MINIMUM = 16


def _cote_sans_eclat(n, cote):
    """The side, at most cote, that cuts n nodes into as few tiles as cote does, as
    evenly as possible: no one-node sliver on a 2**k + 1 grid."""
    morceaux = -(-n // cote)
    return -(-n // morceaux)


def _tuile(tuile, nx, ny):
    """The tiles' sides (columns, rows) of tuile for an ny x nx grid (None: about
    COTE_DEFAUT, evened out)."""
    if tuile is None:
        return _cote_sans_eclat(nx, COTE_DEFAUT), _cote_sans_eclat(ny, COTE_DEFAUT)
    cotes = (tuile, tuile) if np.isscalar(tuile) else tuple(tuile)
    if len(cotes) != 2 or not all(isinstance(c, (int, np.integer)) and 1 <= c < 2**31
                                  for c in cotes):
        raise _erreur("tuile doit etre un entier (ou deux : colonnes, lignes) de 1 a 2147483647 !")
    if any(c < min(COTE_MINIMUM, n) for c, n in zip(cotes, (nx, ny))):
        raise _erreur(f"tuile : chaque cote doit valoir au moins {COTE_MINIMUM} noeuds (ou tout "
                      "le cote de la grille) !")
    return int(cotes[0]), int(cotes[1])


def _verifier_candidats(candidats_par_tache):
    if not (candidats_par_tache is None or (isinstance(candidats_par_tache, (int, np.integer))
                                            and candidats_par_tache >= 1)):
        raise _erreur("candidats_par_tache doit etre un entier strictement positif !")


def _taches_simultanees(client):
    return 1 if client is None else max(1, sum(client.nthreads().values()))


# Working memory of the routing per candidate of a block, bytes (its kept positions,
# draw records and routed records, with room for pulses reaching two tiles).
OCTETS_PAR_CANDIDAT = 200


def _candidats_par_memoire(client):
    """The most candidates a block may have so that the routings a worker runs at once
    hold at most half its memory limit (None: no limit known)."""
    if client is None:
        return None
    plafonds = [w["memory_limit"] // max(1, w["nthreads"]) for w in
                client.scheduler_info()["workers"].values() if w.get("memory_limit")]
    return max(CANDIDATS_MINIMUM, min(plafonds) // (2 * OCTETS_PAR_CANDIDAT)) if plafonds else None


def _plan(requete, tuile, candidats_par_tache, client):
    """The Plan of a checked request for the client's cluster (None: this process)."""
    _verifier_candidats(candidats_par_tache)
    return Plan(requete, _tuile(tuile, requete.nx, requete.ny), candidats_par_tache, _taches_simultanees(client),
                _candidats_par_memoire(client))


def plan(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle=0, forme=None, *,
         tuile=None, candidats_par_tache=None, client=None):
    """The Plan of a giant field of these inputs, checked, without drawing anything."""
    entrees = _entrees(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme)
    return _plan(_requete(entrees), tuile, candidats_par_tache, client)


# --- the tasks (each one runs on a worker, or in this process) ---------------------------

def _liberer_memoire():
    _geant.liberer_memoire()


def _tache_compter(entrees, etat, n):
    return int(_requete(entrees).compter_gardes(etat, n))


def _tache_compter_paires(etat, n):
    return int(_geant.compter_paires(etat, n))


def _tache_router(entrees, cotes, depart, chemin):
    """Routes one block and writes its pulses, grouped by tile, to chemin (raw records
    of DTYPE_IMPULSION, the file replaced whole once written); returns the tiles it
    reaches with the first record and the count of each."""
    provisoire = f"{chemin}.{os.getpid()}.tmp"
    resultat = _requete(entrees).router(*depart, *cotes, provisoire)
    os.replace(provisoire, chemin)
    return resultat


def _lire_routees(morceaux):
    """A tile's routed pulses from its slices of the blocks' files, in block order."""
    parts = []
    for chemin, debut, compte in morceaux:
        parts.append(np.fromfile(chemin, DTYPE_IMPULSION, count=compte,
                                 offset=debut * DTYPE_IMPULSION.itemsize))
    return np.concatenate(parts) if parts else np.empty(0, DTYPE_IMPULSION)


def _calculer_tuile(requete, plan_, t, morceaux):
    """Tile t's field from its slices of the blocks' files, and its routed pulses."""
    routees = _lire_routees(morceaux)
    return requete.champ_tuile(t, plan_.cote_x, plan_.cote_y, routees.view(np.uint8).reshape(-1)), routees


def _tache_tuile(entrees, plan_, t, morceaux, chemin, identite, sans_tirages=False):
    """Computes tile t into the store being made at chemin: its chunk of the field, its
    draw matrix and its ranks, then its mark faites/<t> (the digests of the three).
    Nothing is written into a store of other inputs (identite): a task of a stopped
    run that a cluster still runs after that store was replaced."""
    import zarr
    Qr, routees = _calculer_tuile(_requete(entrees), plan_, t, morceaux)
    if not S.meme_identite(S.attributs_du_dossier(chemin) or {}, identite):
        raise _erreur(f"{chemin} n'est plus le champ de cette tache : tuile {t} non ecrite !")
    i0, j0, nx, ny = plan_.fenetre(t)
    groupe = zarr.open_group(str(chemin), mode="r+")
    groupe[S.QR_PARTIEL][j0:j0 + ny, i0:i0 + nx] = Qr
    nom = plan_.nom(t)
    tirages = np.ascontiguousarray(routees["tirage"])  # n x 6: the draw matrix's bytes
    rangs = np.ascontiguousarray(routees["rang"])
    if not sans_tirages:
        # A chunk that goes missing reads as NaN or -1, never as memory left over.
        groupe["tirages"].create_dataset(nom, data=tirages, overwrite=True, fill_value=np.nan,
                                         chunks=(max(1, min(len(tirages), 1 << 16)), 6))
        groupe["rangs"].create_dataset(nom, data=rangs, overwrite=True, fill_value=-1,
                                       chunks=(max(1, min(len(rangs), 1 << 16)),))
    S.ecrire_atomique(Path(chemin) / "faites" / str(t),
                      S.hacher(Qr) + S.hacher(tirages) + S.hacher(rangs))
    return t, len(routees)


# --- the driver ---------------------------------------------------------------------------

class _Execution:
    """Runs tasks on a Dask client, or one after another in this process. progression
    counts the routing blocks and the tiles as they finish (the counting passes are
    short): a callable called once each, or a bar with total and update (tqdm) whose
    total is set to their exact number; annuler cancels the tasks not finished."""

    def __init__(self, client, progression):
        self.client = client
        self.progression = progression
        self.barre = progression if hasattr(progression, "update") and \
            hasattr(progression, "total") else None
        self.soumises = []

    def prevoir(self, n):
        """The bar's total: the routing blocks and tiles of this run."""
        if self.barre is not None:
            self.barre.total = n
            self.barre.refresh()

    def _fini(self, tache=None):
        if tache is not None and tache.status != "finished":
            return   # cancelled or failed: not done
        if self.barre is not None:
            self.barre.update(1)
        elif self.progression is not None:
            self.progression()

    def soumettre(self, fonction, *arguments, compter=False):
        comptee = compter or fonction in (_tache_router, _tache_tuile)
        if self.client is None:
            resultat = fonction(*arguments)
            if comptee:
                self._fini()
            return resultat
        f = self.client.submit(fonction, *arguments, pure=False)
        if comptee:
            f.add_done_callback(self._fini)
        self.soumises.append(f)
        return f

    def resultats(self, taches):
        return list(taches) if self.client is None else self.client.gather(list(taches))

    def annuler(self):
        if self.client is not None and self.soumises:
            try:
                self.client.cancel(self.soumises)
            except Exception:   # the cluster may be going down with us
                pass
        self.soumises = []

    def partout(self, fonction):
        """Runs fonction in this process, or once in every worker."""
        if self.client is None:
            fonction()
        else:
            self.client.run(fonction)


def _paires(execution, etat, paires_voulues):
    """States and accepted-pair prefix counts of the blocks of pairs from etat until
    paires_voulues pairs are accepted: (departs, acceptees_avant)."""
    departs, avant = [], [0]
    while avant[-1] < paires_voulues:
        manque = paires_voulues - avant[-1]
        blocs = max(1, -(-int(manque / ACCEPTATION * 1.01 + 64) // PAIRES_PAR_TACHE))
        taches = []
        for _ in range(blocs):
            departs.append(etat)
            taches.append(execution.soumettre(_tache_compter_paires, etat, PAIRES_PAR_TACHE))
            etat = _geant.sauter(etat, _geant.mots_paires(PAIRES_PAR_TACHE))
        for c in execution.resultats(taches):
            avant.append(avant[-1] + c)
    return departs, avant


def _identite(entrees, graine, plan_, sans_tirages, unites=None):
    """What fixes a store's bytes: recorded once at its creation, compared on a resume."""
    return {"geant_format": S.FORMAT,
            "geant_entrees": [{"taille": list(a.shape), "valeurs": a.ravel("F").tolist()}
                              for a in entrees],
            "geant_tuile": [plan_.cote_x, plan_.cote_y], "seed": int(graine),
            "geant_sans_tirages": bool(sans_tirages),
            "geant_unites": None if unites is None else {
                k: dict(v) if isinstance(v, Mapping) else v
                for k, v in dataclasses.asdict(unites).items() if v is not None}}


def _attributs(entrees, graine, plan_, sans_tirages, commande, unites=None):
    """The root attributes of a store being made: provenance, identity, state."""
    attributs = fichiers.attributs_provenance("simuler_cascade", entrees, graine=graine,
                                              commande=commande)
    attributs.update(fichiers.attributs_grille(unites, float(entrees[3][0, 0]))[3])
    attributs.update({
        "title": "giant compound Poisson cascade field, made tile by tile",
        "source": f"cascade {__version__}, cascade.geant",
        "n_candidats": plan_.n_candidats,
        "origine": [0.0, 0.0],
        "geant_etat": "en cours",
    })
    attributs = {k: fichiers._pour_json(v) for k, v in attributs.items()}
    attributs.update(_identite(entrees, graine, plan_, sans_tirages, unites))
    return S.signer(attributs)


def _creer_store(chemin, plan_, dx, attributs, sans_tirages, unites=None):
    """The store being made, in the folder chemin (which holds its lock only); its
    coordinates and field labelled (and the coordinates scaled) by unites."""
    import zarr
    groupe = zarr.open_group(str(chemin), mode="a")
    groupe.attrs.put(attributs)   # first: the folder is a store of geant's from here on
    x, y = fichiers.coordonnees_grille(dx, plan_.ny, plan_.nx)
    ax, ay, aq, _ = fichiers.attributs_grille(unites, dx)
    echelle = None if unites is None else unites.echelle_pour(dx)
    if echelle is not None:
        x, y = x * echelle, y * echelle
    for nom, valeurs, attributs_axe in (("x", x, ax), ("y", y, ay)):
        t = groupe.create_dataset(nom, data=valeurs, fill_value=np.nan, overwrite=True)
        t.attrs.update({"_ARRAY_DIMENSIONS": [nom], **attributs_axe})
    crs = None if unites is None else unites.attributs_crs()
    if crs is not None:
        t = groupe.create_dataset(fichiers.NOM_CRS, data=np.int32(0), fill_value=0,
                                  overwrite=True)
        t.attrs.update({"_ARRAY_DIMENSIONS": [], **crs})
    # Each chunk column by column, as the tiles are computed: written without a copy. A
    # chunk never written reads NaN, and readers check each against its digest.
    q = groupe.create_dataset(S.QR_PARTIEL, shape=(plan_.ny, plan_.nx), dtype="f8",
                              fill_value=np.nan, chunks=(plan_.cote_y, plan_.cote_x), order="F",
                              overwrite=True)
    q.attrs.update({"_ARRAY_DIMENSIONS": ["y", "x"], **aq})
    if not sans_tirages:
        groupe.require_group("tirages")
        groupe.require_group("rangs")
    (Path(chemin) / "faites").mkdir(exist_ok=True)
    return groupe


def _verifier(graine, entrees, candidats_par_tache, tuile, client):
    if isinstance(graine, bool) or not (isinstance(graine, (int, np.integer))
                                        and 0 <= graine <= GRAINE_MAX):
        raise _erreur("graine doit etre un entier de 0 a 4294967295 !")
    _verifier_candidats(candidats_par_tache)
    requete = _requete(entrees)
    plan_ = _plan(requete, tuile, candidats_par_tache, client)
    if requete.avertir_convergence:
        warnings.warn(CascadeWarning("geant: La convergence n'est pas guarantie !", "cascade:convergence"),
                      stacklevel=3)
    # The passes read the thread and vector settings as the plug-ins do: their warnings.
    for texte in _geant.avertissements_reglage():
        warnings.warn(CascadeWarning(f"geant: {texte}", "cascade:fils"), stacklevel=3)
    return requete, plan_


def _router(execution, entrees, requete, plan_, graine, dossier, mesures=None):
    """Passes 1 to 3: returns the kept count and, for each tile, the slices of the
    blocks' files that hold its pulses (an IndexRoutage)."""
    # 1. The blocks' states and kept counts.
    debut = time.perf_counter()
    # The stream plan gives every start: the blocks' candidates, then the angle words
    # and the law's from each block's first kept pulse on.
    debut_flux = _geant.semer(int(graine))
    departs_candidats = requete.departs(debut_flux, list(plan_.blocs), [])[0]
    comptes = execution.resultats([execution.soumettre(_tache_compter, entrees, etat, n)
                                   for etat, n in zip(departs_candidats, plan_.blocs)])
    rangs = [0]
    for c in comptes:
        rangs.append(rangs[-1] + c)
    n_total = rangs[-1]
    _, departs_angles, departs_loi, etat = requete.departs(debut_flux, list(plan_.blocs), comptes)
    if departs_loi is not None:
        paires_avant = [0] * len(comptes)
    elif n_total > 0:
        # 2. The block of pairs holding each block's first pair, and the pairs before it.
        blocs_paires, avant = _paires(execution, etat, (n_total + 1) // 2)
        departs_loi, paires_avant = [], []
        for r in rangs[:-1]:
            j = min(int(np.searchsorted(avant, r // 2, side="right")) - 1, len(blocs_paires) - 1)
            departs_loi.append(blocs_paires[j])
            paires_avant.append(avant[j])
    else:
        departs_loi, paires_avant = [etat] * len(comptes), [0] * len(comptes)
    if mesures is not None:
        mesures["comptage"] = time.perf_counter() - debut
    # 3. Routing, block by block.
    debut = time.perf_counter()
    fichiers_blocs = [str(Path(dossier) / f"bloc_{b:06d}.bin") for b in range(len(comptes))]
    routages = [execution.soumettre(
        _tache_router, entrees, (plan_.cote_x, plan_.cote_y),
        (departs_candidats[b], plan_.blocs[b], rangs[b], departs_angles[b], departs_loi[b],
         paires_avant[b]), fichiers_blocs[b]) for b in range(len(comptes))]
    index = IndexRoutage(fichiers_blocs, execution.resultats(routages), plan_.n_tuiles)
    # The routing's working memory is kept from block to block; the tiles do not need it.
    execution.partout(_liberer_memoire)
    if mesures is not None:
        mesures["routage"] = time.perf_counter() - debut
    return n_total, index


class IndexRoutage:
    """Where each tile's pulses lie in the blocks' files: for every (block, tile) pair
    with pulses, 24 bytes, held as arrays ordered by tile then block."""

    def __init__(self, fichiers_blocs, routages, n_tuiles):
        self.fichiers = fichiers_blocs
        parts = list(routages)
        tuiles = np.concatenate([r[0] for r in parts] + [np.zeros(0, np.int64)])
        ordre = np.argsort(tuiles, kind="stable")  # blocks stay in order within a tile
        self.blocs = np.concatenate([np.full(len(r[0]), b, np.int64) for b, r in enumerate(parts)]
                                    + [np.zeros(0, np.int64)])[ordre]
        self.debuts = np.concatenate([r[1] for r in parts] + [np.zeros(0, np.int64)])[ordre]
        self.nombres = np.concatenate([r[2] for r in parts] + [np.zeros(0, np.int64)])[ordre]
        self.bornes = np.searchsorted(tuiles[ordre], np.arange(n_tuiles + 1))

    def morceaux(self, t):
        """Tile t's slices: (file, first record, count), in block order."""
        k = slice(self.bornes[t], self.bornes[t + 1])
        return [(self.fichiers[b], d, c) for b, d, c in
                zip(self.blocs[k].tolist(), self.debuts[k].tolist(), self.nombres[k].tolist())]

    def par_tuile(self):
        """The routed records of each tile."""
        return np.add.reduceat(np.append(self.nombres, 0), self.bornes[:-1]) * \
            (self.bornes[1:] > self.bornes[:-1])


def _dossier_routage(partiel, routage):
    """A new scratch folder of this run's own: in routage when given (noted in the store
    being made, so that a later run removes it if this one is killed), else inside the
    store being made; nothing that was there before is touched."""
    import tempfile
    if routage is None:
        return Path(tempfile.mkdtemp(prefix="routage-", dir=partiel))
    routage = Path(routage)
    store = S.dans_un_store(routage / "x")
    if store is not None:
        raise _erreur(f"routage : {routage} est dans le store Zarr {store} !")
    routage.mkdir(parents=True, exist_ok=True)
    dossier = Path(tempfile.mkdtemp(prefix="routage-", dir=routage))
    if partiel is not None:
        S.noter_routage(partiel, dossier)
    return dossier


def _examiner_cible(cible, identite, remplacer):
    """True when the store at cible is complete with these inputs (nothing to do);
    refuses a path that geant may not write; False otherwise."""
    if cible.is_symlink():
        raise _erreur(f"{cible} est un lien symbolique : il ne sera pas remplace !")
    store = S.dans_un_store(cible)
    if store is not None:
        raise _erreur(f"{cible} est dans le store Zarr {store} : choisissez un chemin hors de "
                      "tout store !")
    etat, attributs = S.nature(cible)
    if etat == "absent":
        return False
    if etat == "geant" and not remplacer and S.meme_identite(attributs, identite):
        return True
    if etat not in ("geant", "ancien"):
        raise _erreur(f"{cible} existe et n'est pas un champ geant : il ne sera pas remplace !")
    if not remplacer:
        quoi = "d'une version anterieure de cascade" if etat == "ancien" else "d'autres entrees"
        raise _erreur(f"{cible} est un champ geant {quoi} : remplacer=True (--remplacer) pour "
                      "le remplacer !")
    _refuser_etrangers(cible)
    return False


def _refuser_etrangers(dossier):
    etrangers = S.etrangers(dossier)
    if etrangers:
        raise _erreur(f"{dossier} contient {etrangers[0]}, qui n'est pas de cascade : il ne "
                      "sera pas remplace !")


def _tuiles_faites(partiel, identite, remplacer, n_tuiles, champ_partiel=S.QR_PARTIEL,
                   octets_marque=S.OCTETS_EMPREINTES_TUILE):
    """The tiles done in the store being made at partiel (all of them once its field is
    whole), or None when it is another run's, to be replaced. champ_partiel: the field
    being made; octets_marque: the size of a finished tile's mark."""
    etat, attributs = S.nature(partiel)
    if etat == "absent" or (etat == "partiel" and not attributs):
        return set()
    if etat not in ("partiel", "geant"):
        raise _erreur(f"{partiel} existe et n'est pas un champ geant en cours : il ne sera pas "
                      "remplace !")
    if not S.meme_identite(attributs, identite):
        if not remplacer:
            raise _erreur(f"{partiel} est un calcul interrompu d'autres entrees : relancez-le, "
                          "ou remplacer=True (--remplacer) pour le remplacer !")
        _refuser_etrangers(partiel)
        return None
    if etat == "geant" or not (partiel / champ_partiel).exists():
        return set(range(n_tuiles))
    marques = partiel / "faites"
    return {int(f.name) for f in marques.iterdir() if f.name.isdigit()
            and int(f.name) < n_tuiles and f.stat().st_size == octets_marque} \
        if marques.is_dir() else set()


def _libre(dossier):
    """The free bytes and the device of the file system that will hold dossier."""
    existant = next(p for p in (Path(dossier), *Path(dossier).parents) if p.exists())
    st = os.stat(existant)
    return shutil.disk_usage(existant).free, st.st_dev, existant


# Candidates counted at the start of the stream to estimate the share that is kept.
CANDIDATS_ECHANTILLON = 1 << 16
# Routed records per kept pulse, at most about (a pulse on a tile's edge is in two).
RECORDS_PAR_IMPULSION = 1.1


def _gardes_estimees(requete, plan_, graine):
    """About how many pulses the whole call keeps, from the share kept among its first
    candidates, with a margin of five standard errors."""
    n = min(plan_.n_candidats, CANDIDATS_ECHANTILLON)
    if n == 0:
        return 0
    gardes = requete.compter_gardes(_geant.semer(int(graine)), n)
    part = gardes / n
    part = min(1.0, part + 5 * math.sqrt(max(part * (1 - part), 1 / n) / n))
    return int(part * plan_.n_candidats)


def _taille(plan_, gardes, a_faire, sans_tirages, cible, routage):
    """What the run writes and where (bytes, at most about), and the line that says it."""
    part = a_faire / max(1, plan_.n_tuiles)
    records = RECORDS_PAR_IMPULSION * gardes
    champ = 8 * plan_.nx * plan_.ny * part
    # A draw record (48 bytes) and a rank (8) a routed pulse.
    tirages = 0 if sans_tirages else 56 * records * part
    travail = _geant.OCTETS_IMPULSION * records if a_faire else 0
    libre_store, disque_store, ou_store = _libre(cible.parent)
    libre_travail, disque_travail, ou_travail = _libre(cible.parent if routage is None else routage)
    besoins = [(champ + tirages + (travail if disque_travail == disque_store else 0),
                libre_store, ou_store)]
    if disque_travail != disque_store:
        besoins.append((travail, libre_travail, ou_travail))
    ligne = (f"{plan_.ny} x {plan_.nx} nodes ({plan_.nx * plan_.ny}), {plan_.n_tuiles} chunks "
             f"({a_faire} to compute), field {S.octets_lisibles(champ)}, draws at most about "
             f"{S.octets_lisibles(tirages)}, scratch at most about {S.octets_lisibles(travail)}; "
             + ", ".join(f"{S.octets_lisibles(libre)} free in {ou}" for _, libre, ou in besoins))
    return besoins, ligne


def _verifier_taille(besoins, forcer):
    for besoin, libre, ou in besoins:
        if besoin > libre and not forcer:
            raise _erreur(f"il faut environ {S.octets_lisibles(besoin)} dans {ou}, qui n'en a que "
                          f"{S.octets_lisibles(libre)} de libres : forcer=True (--forcer) pour "
                          "ecrire quand meme !")


def _achever(partiel, plan_, requete):
    """Completes the store being made at partiel, every tile done: the tiles' digests,
    the zone list, Qr under its name, the attributes and their digest, and last their
    consolidation (the completion). Each step may be made again after a kill."""
    import zarr
    groupe = zarr.open_group(str(partiel), mode="r+")
    attributs = dict(groupe.attrs)
    n_total = int(attributs["n_impulsions"])
    if (partiel / S.QR_PARTIEL).exists():
        empreintes = np.zeros((plan_.n_tuiles, S.OCTETS_EMPREINTES_TUILE), np.uint8)
        for t in range(plan_.n_tuiles):
            marque = (partiel / "faites" / str(t)).read_bytes()
            if len(marque) != S.OCTETS_EMPREINTES_TUILE:
                raise _erreur(f"{partiel} : la tuile {t} n'est pas finie !")
            empreintes[t] = np.frombuffer(marque, np.uint8)
        groupe.require_group("empreintes").create_dataset(
            "tuiles", data=empreintes, overwrite=True, fill_value=0,
            chunks=(max(1, min(plan_.n_tuiles, 1 << 16)), S.OCTETS_EMPREINTES_TUILE))
        if n_total < 2**31:
            z = groupe.create_dataset("zones", data=requete.liste_zones(n_total),
                                      fill_value=np.nan, overwrite=True)
            z.attrs.update({"_ARRAY_DIMENSIONS": ["un", "longueur_zones"],
                            "long_name": "zone list of the whole call"})
        os.rename(partiel / S.QR_PARTIEL, partiel / "Qr")
    groupe = zarr.open_group(str(partiel), mode="r+")
    noms = ["x", "y", "empreintes/tuiles"] + (["zones"] if "zones" in groupe else [])
    attributs.update({
        "geant_candidats_par_tache": plan_.blocs[0] if plan_.blocs else 0,
        "geant_empreintes": {nom: S.hacher(groupe[nom][:]).hex() for nom in noms},
        "geant_etat": "complet",
    })
    groupe.attrs.put(S.signer(attributs))
    zarr.consolidate_metadata(groupe.store)
    S.supprimer(partiel, garder=[n for n in os.listdir(partiel) if n not in ("faites", "routages")])


def _mettre_en_place(partiel, cible):
    """Gives the complete store at partiel the name cible: in one step over an old store
    when the system can (which then goes, but what is not geant's in it), else through
    the name <cible>.ancien."""
    ancien = cible.with_name(cible.name + S.SUFFIXE_ANCIEN)
    if os.path.lexists(cible):
        if S.echanger(partiel, cible):
            (cible / "verrou").unlink(missing_ok=True)
            S.supprimer(partiel)
            return
        os.rename(cible, ancien)
    os.rename(partiel, cible)
    (cible / "verrou").unlink(missing_ok=True)
    S.supprimer(ancien)


def geant(chemin, x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle=0, forme=None,
          *, graine, tuile=None, candidats_par_tache=None, client=None, progression=None,
          commande=None, routage=None, mesures=None, remplacer=False, forcer=False,
          sans_tirages=False, annonce=None, unites=None):
    """Makes the field of simuler_cascade(x_max, ..., angle[, forme]) seeded with graine,
    tile by tile, into the Zarr store chemin; returns its ChampGeant. Its bytes are those
    of the whole call, which need not fit in memory or within 32-bit counts.

    The store is made beside chemin, in chemin + ".partiel", and takes its name once
    complete. A run that stops, however, leaves that folder knowing its finished tiles:
    the same call again computes only the others, to the same bytes. A complete store of
    these inputs at chemin is returned as it is. Another store of geant's at chemin
    (other inputs, or an earlier version's) is refused unless remplacer, and then stays
    whole and readable until the new one replaces it; a path that holds anything else,
    a symbolic link or a path inside a Zarr store are refused, and nothing geant did not
    write is ever removed.

    tuile: the tiles' sides in nodes (one int, or columns and rows; default: at most
    1024, evened out so that no tile is a sliver; at least 16, or the grid's side); they
    are the chunks of Qr and need not divide the grid. candidats_par_tache: candidates
    per block of the stream (default: two blocks per Dask thread at least, from 2**17 to
    2**22 candidates a block, and few enough that the routings a worker runs at once
    hold at most half its memory limit); the bytes do not depend on it. client: a
    distributed.Client (None: this process, one task after the other). progression:
    called once per routing block and per tile finished, or a bar with total and update
    (tqdm) whose total is set to their exact number. routage: the folder in which the scratch files get a new folder of their
    own (default: inside the store being made), seen by every worker; removed at the
    end. mesures: a dict that receives the seconds of each pass (comptage, routage,
    tuiles). sans_tirages: the field alone, without the tiles' draws (no zoom of it can
    be made). annonce: called with one line saying the size of the work and the free
    space, before anything is written; the run is refused when it cannot fit, unless
    forcer. unites (cascade.Unites): the physical cell size and unit, the CRS and the
    field's standard_name and units, as the files of cascade.fichiers record them (the
    coordinates x and y in physical units with a cell size); part of the store's
    identity, as the inputs."""
    if unites is not None and not isinstance(unites, fichiers.Unites):
        raise _erreur("unites doit etre un cascade.Unites !")
    entrees = _entrees(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme)
    requete, plan_ = _verifier(graine, entrees, candidats_par_tache, tuile, client)
    cible = Path(os.path.abspath(chemin))
    partiel = cible.with_name(cible.name + S.SUFFIXE_PARTIEL)
    identite = _identite(entrees, graine, plan_, sans_tirages, unites)
    if _examiner_cible(cible, identite, remplacer):
        return ChampGeant(chemin)
    faites = _tuiles_faites(partiel, identite, remplacer, plan_.n_tuiles)
    besoins, ligne = _taille(plan_, _gardes_estimees(requete, plan_, graine),
                             plan_.n_tuiles - len(faites or ()), sans_tirages, cible, routage)
    if annonce is not None:
        annonce(ligne)
    _verifier_taille(besoins, forcer)
    verrou = S.prendre_verrou(partiel)
    execution = _Execution(client, progression)
    try:
        # Again under the lock: another run may have ended meanwhile.
        if _examiner_cible(cible, identite, remplacer):
            S.supprimer(partiel)
            return ChampGeant(chemin)
        ancien = cible.with_name(cible.name + S.SUFFIXE_ANCIEN)
        if S.nature(ancien)[0] in ("geant", "ancien") and not S.etrangers(ancien):
            S.supprimer(ancien)   # a swap's leftover, killed between its two renames
        faites = _tuiles_faites(partiel, identite, remplacer, plan_.n_tuiles)
        if faites is None:
            S.supprimer(partiel, garder=["verrou"])
            faites = set()
        S.nettoyer_routages(partiel)
        S.nettoyer_provisoires(partiel)
        if S.attributs_du_dossier(partiel) is None:
            _creer_store(partiel, plan_, float(entrees[3][0, 0]),
                         _attributs(entrees, int(graine), plan_, sans_tirages, commande, unites),
                         sans_tirages, unites)
        a_faire = [t for t in range(plan_.n_tuiles) if t not in faites]
        if a_faire:
            _calculer(execution, partiel, entrees, requete, plan_, graine, a_faire, routage,
                      identite, mesures)
        _achever(partiel, plan_, requete)
        _mettre_en_place(partiel, cible)
    except BaseException:
        execution.annuler()
        raise
    finally:
        os.close(verrou)
    return ChampGeant(chemin)


def _calculer(execution, partiel, entrees, requete, plan_, graine, a_faire, routage,
              identite, mesures):
    """Routes the whole stream, then computes the tiles a_faire into the store being made."""
    import zarr
    execution.prevoir(len(plan_.blocs) + len(a_faire))
    dossier = _dossier_routage(partiel, routage)
    try:
        n_total, index = _router(execution, entrees, requete, plan_, graine, dossier, mesures)
        groupe = zarr.open_group(str(partiel), mode="r+")
        attributs = dict(groupe.attrs)
        attributs["n_impulsions"] = int(n_total)
        groupe.attrs.put(S.signer(attributs))
        # 4. The tiles.
        debut = time.perf_counter()
        taches = [execution.soumettre(_tache_tuile, entrees, plan_, t, index.morceaux(t),
                                      str(partiel), identite, identite["geant_sans_tirages"])
                  for t in a_faire]
        execution.resultats(taches)
        if mesures is not None:
            mesures["tuiles"] = time.perf_counter() - debut
    finally:
        execution.annuler()
        S.supprimer_routage(dossier)


def essai_a_blanc(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle=0,
                  forme=None, *, graine, routage, tuile=None, candidats_par_tache=None,
                  client=None, progression=None, tuiles=()):
    """Passes 1 to 3 of geant (counting and routing) without writing the field, for a
    field too large for the disk: the routed pulses go to a new folder in routage,
    removed at the end whatever happens; nothing else is written. The tiles named in
    tuiles are computed here from them, as geant would store them. Returns a dict: the
    plan, the kept count (n_impulsions), the routed records in all (n_routees), the most
    records of one tile (max_par_tuile) and, for each tile of tuiles, its (Qr, tirages,
    zones) (tuiles)."""
    entrees = _entrees(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme)
    requete, plan_ = _verifier(graine, entrees, candidats_par_tache, tuile, client)
    if not all(isinstance(t, (int, np.integer)) and 0 <= t < plan_.n_tuiles for t in tuiles):
        raise _erreur(f"les tuiles doivent etre des entiers de 0 a {plan_.n_tuiles - 1} !")
    execution = _Execution(client, progression)
    execution.prevoir(len(plan_.blocs))
    dossier = _dossier_routage(None, routage)
    calculees = {}
    try:
        n_total, index = _router(execution, entrees, requete, plan_, graine, dossier)
        par_tuile = index.par_tuile()
        for t in tuiles:
            Qr, routees = _calculer_tuile(requete, plan_, t, index.morceaux(t))
            tirages = np.asfortranarray(routees["tirage"].T)
            calculees[int(t)] = (Qr, tirages, requete.liste_zones(tirages.shape[1]))
    finally:
        execution.annuler()
        S.supprimer_routage(dossier)
    return {"plan": plan_, "n_impulsions": n_total, "n_routees": int(par_tuile.sum()),
            "max_par_tuile": int(par_tuile.max(initial=0)), "tuiles": calculees}


def tuiles_a_verifier(champ, nombre, graine=0):
    """nombre tiles of the store to check: its four corners first, then tiles drawn
    with the seed graine (distinct, in increasing order)."""
    total = champ.n_tuiles
    coins = [0, champ.tuiles_x - 1, total - champ.tuiles_x, total - 1]
    choisies = list(dict.fromkeys(coins))[:nombre]
    reste = [t for t in range(total) if t not in choisies]
    tirees = np.random.default_rng(graine).permutation(len(reste))[:max(0, nombre - len(choisies))]
    return sorted(choisies + [reste[k] for k in tirees])


def grappe_locale(n_workers, memoire=None, taches_par_worker=None):
    """A local Dask cluster for giant fields: n_workers processes, each running
    taches_par_worker tasks at a time (default: the cores shared among the workers),
    each task's passes on one thread, so that a task's writes overlap the others'
    computing; memoire, each worker's memory limit ("3GB", bytes; None: Dask's
    default share). Each worker process, and each one Dask starts again in its place,
    ignores SIGINT and SIGTERM (ensemble.grappe_locale): the driver alone takes them
    and stops the cluster."""
    from . import ensemble
    if taches_par_worker is None:
        taches_par_worker = max(1, ensemble.coeurs_disponibles() // n_workers)
    options = {} if memoire is None else {"memory_limit": memoire}
    return ensemble.grappe_locale(n_workers, fils=1, taches_par_worker=taches_par_worker,
                                  **options)


def _bloc_verifie(chemin, empreintes, tuiles_x, block_info=None):
    """A tile's block of Qr read from the store, checked against its digest (a dask
    block: the tiles are Qr's chunks)."""
    b, a = block_info[None]["chunk-location"]
    (j0, j1), (i0, i1) = block_info[None]["array-location"]
    return _lire_verifie(chemin, "Qr", (slice(j0, j1), slice(i0, i1)),
                         empreintes[b * tuiles_x + a], f"{a}_{b}")


def _lire_verifie(chemin, nom, selection, empreinte, tuile):
    import zarr
    try:
        valeurs = zarr.open_array(str(Path(chemin) / nom), mode="r")[selection]
    except Exception:   # missing, truncated or unreadable chunk: zarr's or the codec's error
        valeurs = None
    if valeurs is None or S.hacher(valeurs) != bytes(empreinte):
        raise S.erreur(f"{chemin} : la tuile {tuile} ({nom.split('/')[0]}) manque ou a ete "
                       "modifiee : ce champ n'est plus celui qui a ete calcule !")
    return valeurs


class Verification(list):
    """The tiles that differ or cannot be read whole; non_verifiees, those that could not
    be checked because their window was refused (refus: the plug-in's message)."""

    def __init__(self):
        super().__init__()
        self.non_verifiees, self.refus = [], None


class ChampGeant(Pavage):
    """A giant field's complete Zarr store, opened for reading: its field lazily (xarray
    or dask), its draws by tile, and zooms of a frame that read only the tiles under it.
    Opening refuses a store that is incomplete, of an earlier version, or whose
    attributes, coordinates, zone list or chunk list were changed; every tile read is
    checked against its digest."""

    def __init__(self, chemin):
        import zarr
        self.chemin = Path(chemin)
        etat, attributs = S.nature(self.chemin)
        if etat in ("absent", "autre"):
            raise _erreur(f"{self.chemin} n'est pas un champ geant ecrit par cascade !")
        if attributs.get("plugin") == "desagreger_champ":
            raise _erreur(f"{self.chemin} est un champ desagrege par tuiles : lisez-le avec "
                          "cascade.geant_desagregation.ouvrir !")
        if etat == "ancien":
            raise _erreur(f"{self.chemin} est un champ geant d'une version anterieure de cascade, "
                          "sans marque de fin ni empreintes : refaites-le (--remplacer) !")
        if etat == "partiel":
            raise _erreur(f"{self.chemin} est un champ geant incomplet (calcul interrompu) : "
                          "relancez le meme calcul pour le finir !")
        try:
            self.groupe = zarr.open_consolidated(str(self.chemin), mode="r")
            a = self.groupe.attrs.asdict()
        except Exception:
            a = None
        if a is None or a.get("geant_etat") != "complet":
            raise _erreur(f"{self.chemin} est un champ geant incomplet (calcul interrompu) : "
                          "relancez le meme calcul pour le finir !")
        self._refuser_si(a.get("geant_empreinte") != S.empreinte_attributs(a) or a != attributs,
                         "attributs")
        try:
            self.entrees = [np.asfortranarray(np.array(e["valeurs"], np.float64)
                                              .reshape(e["taille"], order="F"))
                            for e in a["geant_entrees"]]
            self.graine = int(a["seed"])
            ny, nx = self.groupe["Qr"].shape
            super().__init__(nx, ny, *(int(c) for c in a["geant_tuile"]))
            self.n_impulsions = int(a["n_impulsions"])
            self.n_candidats = int(a["n_candidats"])
            self.sans_tirages = bool(a["geant_sans_tirages"])
            self.dx = float(self.entrees[3][0, 0])
            self.r_min = float(self.entrees[2][0, 0])
            empreintes = a["geant_empreintes"]
        except (KeyError, TypeError, ValueError, IndexError):
            self._refuser_si(True, "attributs")
        for nom, empreinte in empreintes.items():
            try:
                valeurs = self.groupe[nom][:]
            except Exception:
                valeurs = None
            self._refuser_si(valeurs is None or S.hacher(valeurs).hex() != empreinte, nom)
        self.empreintes = self.groupe["empreintes/tuiles"][:]
        self._refuser_si(self.empreintes.shape != (self.n_tuiles, S.OCTETS_EMPREINTES_TUILE),
                         "empreintes/tuiles")
        # Every chunk of Qr is there (a missing one would read NaN).
        morceaux = self.chemin / "Qr"
        if morceaux.is_dir():
            presents = S.compter_morceaux(morceaux)
            self._refuser_si(presents != self.n_tuiles, "liste des morceaux de Qr")

    def _refuser_si(self, condition, quoi):
        if condition:
            raise _erreur(f"{self.chemin} a ete modifie ou abime depuis son ecriture ({quoi} "
                          "ne correspond plus a son empreinte) : il est refuse !")

    def zones(self, n):
        """The zone list for n draws of this field (the whole call's with n shapers for a
        shaper motif)."""
        return _requete(self.entrees).liste_zones(n)

    def dataset(self):
        """The store as an xarray.Dataset, its Qr a lazy dask array chunked by tile, each
        chunk checked against its digest when read."""
        import xarray
        ds = xarray.open_zarr(str(self.chemin), consolidated=True)
        ds["Qr"] = ds["Qr"].copy(data=self.dask())
        return ds

    def dask(self):
        """Qr as a lazy dask.array, one chunk per tile, each checked when read."""
        import dask.array
        cotes = (tuple(min(self.cote_y, self.ny - j) for j in range(0, self.ny, self.cote_y)),
                 tuple(min(self.cote_x, self.nx - i) for i in range(0, self.nx, self.cote_x)))
        return dask.array.map_blocks(_bloc_verifie, str(self.chemin),
                                     self.empreintes[:, :S.OCTETS_EMPREINTE], self.tuiles_x,
                                     chunks=cotes, dtype=np.float64,
                                     meta=np.empty((0, 0), np.float64))

    def tuile(self, t):
        """Tile t's block of Qr, checked."""
        i0, j0, nx, ny = self.fenetre(t)
        return _lire_verifie(self.chemin, "Qr", (slice(j0, j0 + ny), slice(i0, i0 + nx)),
                             self.empreintes[t, :S.OCTETS_EMPREINTE], self.nom(t))

    def tuiles_sous(self, colonnes, lignes):
        """The tiles holding the nodes of columns colonnes[0] .. colonnes[1] and rows
        lignes[0] .. lignes[1] (0-based, inclusive, clipped to the grid)."""
        i0, i1 = max(0, colonnes[0]), min(self.nx - 1, colonnes[1])
        j0, j1 = max(0, lignes[0]), min(self.ny - 1, lignes[1])
        if i0 > i1 or j0 > j1:
            return []
        return [b * self.tuiles_x + a for b in range(j0 // self.cote_y, j1 // self.cote_y + 1)
                for a in range(i0 // self.cote_x, i1 // self.cote_x + 1)]

    def tirages_des_tuiles(self, tuiles):
        """The draws reaching any of the tiles, once each, in the whole call's order:
        the draw matrix (6 x n) and the ranks; each tile's checked."""
        if self.sans_tirages:
            raise _erreur(f"{self.chemin} a ete ecrit sans ses tirages (sans_tirages, "
                          "--sans-tirages) : ni zoom ni verification de ses tirages !")
        parts, rangs = [], []
        for t in tuiles:
            nom = self.nom(t)
            e = self.empreintes[t]
            parts.append(_lire_verifie(self.chemin, f"tirages/{nom}", slice(None),
                                       e[S.OCTETS_EMPREINTE:2 * S.OCTETS_EMPREINTE], nom))
            rangs.append(_lire_verifie(self.chemin, f"rangs/{nom}", slice(None),
                                       e[2 * S.OCTETS_EMPREINTE:], nom))
        if not parts:
            return np.zeros((6, 0), order="F"), np.zeros(0, np.int64)
        tirages, rangs = np.concatenate(parts), np.concatenate(rangs)
        rangs, premiers = np.unique(rangs, return_index=True)  # sorted by rank
        return np.asfortranarray(tirages[premiers].T), rangs

    def tirages_cadre(self, cadre):
        """The draws a zoom of the frame cadre = [x, y, largeur, hauteur] can keep, with
        the zone list that goes with them: those reaching the tiles under the frame
        widened by two nodes (a pulse whose support meets the frame covers a node there)."""
        x, y, largeur, hauteur = (float(v) for v in vers_tableau(cadre).ravel("F")[:4])
        colonnes = (math.floor(x / self.dx) - 2, math.ceil((x + largeur) / self.dx) + 2)
        lignes = (math.floor(y / self.dx) - 2, math.ceil((y + hauteur) / self.dx) + 2)
        tirages, _ = self.tirages_des_tuiles(self.tuiles_sous(colonnes, lignes))
        return tirages, self.zones(tirages.shape[1])

    def zoomer(self, cadre, dx, r_min, *, r_min_prec=None, graine=None):
        """The zoom of a frame of the field (cascade.zoomer), from the draws of the
        tiles under it only: the same bytes as the zoom of the whole call's draws."""
        tirages, zones = self.tirages_cadre(cadre)
        return fonctions.zoomer(cadre, dx, r_min, self.r_min if r_min_prec is None else r_min_prec,
                                tirages, zones, graine=graine)

    def verifier(self, tuiles=None):
        """Checks tiles of the store against windows of the whole call (cascade.fenetre,
        which draws the whole stream once per window): their field, draws and zone list,
        byte for byte (the field alone for a store without draws). tuiles: the tiles'
        numbers (default: all). Returns the tiles that differ, or that cannot be read
        whole (empty when the store is sound), as a Verification. Never raises for a
        tile: the windows need a field within one call's limits, and a tile whose window
        the plug-in refuses is listed in its non_verifiees, with the refusal."""
        tuiles = range(self.n_tuiles) if tuiles is None else tuiles
        forme = self.entrees[8] if len(self.entrees) == 9 else None
        fausses = Verification()
        for t in tuiles:
            i0, j0, nx, ny = self.fenetre(t)
            try:
                w = fonctions.fenetre([i0 + 1, j0 + 1, nx, ny], *self.entrees[:8], forme,
                                      graine=self.graine)
            except CascadeError as e:
                fausses.non_verifiees.append(t)
                fausses.refus = str(e)
                continue
            try:
                Qr = self.tuile(t)
                bon = Qr.tobytes() == np.ascontiguousarray(w.Qr).tobytes()
                if not self.sans_tirages:
                    tirages, _ = self.tirages_des_tuiles([t])
                    zones = self.zones(tirages.shape[1])
                    bon = bon and tirages.tobytes("F") == w.tirages.tobytes("F") \
                        and zones.tobytes("F") == w.zones.tobytes("F")
            except CascadeError:
                bon = False
            if not bon:
                fausses.append(t)
        return fausses

    def __repr__(self):
        return (f"ChampGeant({self.ny} x {self.nx} nodes, {self.n_impulsions} pulses, "
                f"tiles {self.cote_y} x {self.cote_x}, seed {self.graine}, {self.chemin})")


def ouvrir(chemin):
    """The ChampGeant of a store written by geant."""
    return ChampGeant(chemin)
