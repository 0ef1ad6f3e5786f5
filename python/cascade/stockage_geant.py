"""The Zarr store of a giant field: its layout, the marks that say how far it was made,
the checks its readers make, and the few file operations that build a new store beside
an old one and swap them.

A store is made in the folder <store>.partiel beside its path, and takes the store's
name only once complete (a rename, or an exchange with the store it replaces). In the
making, the field is the array Qr_partiel (a reader of the folder finds no Qr), each
finished tile leaves its mark faites/<t> (the digests of what it wrote), and the lock
file verrou keeps a second run out. Once every tile is done, the digests are gathered
into empreintes/tuiles, Qr_partiel becomes Qr, and the root attributes, with
geant_etat "complet" and the digest of all of them, are written and consolidated into
.zmetadata: that one write is the completion. Readers refuse a store without it.
"""
import hashlib
import json
import os
import re
from pathlib import Path

import numpy as np

from ._plugins import CascadeError

FORMAT = 2
QR_PARTIEL = "Qr_partiel"
SUFFIXE_PARTIEL = ".partiel"
SUFFIXE_ANCIEN = ".ancien"
# Digest bytes of one array (blake2b), three per tile: Qr, tirages, rangs.
OCTETS_EMPREINTE = 16
OCTETS_EMPREINTES_TUILE = 3 * OCTETS_EMPREINTE
# Nothing of the identity may change between a run and its resume.
CLES_IDENTITE = ("geant_format", "geant_entrees", "geant_tuile", "seed", "geant_sans_tirages",
                 "geant_unites")


def erreur(message):
    return CascadeError("geant", message, "cascade:geant")


def hacher(tableau):
    """The digest of an array's values (C order), whatever the order it is held in."""
    return hashlib.blake2b(np.ascontiguousarray(tableau).tobytes(),
                           digest_size=OCTETS_EMPREINTE).digest()


def _canonique(attributs):
    return json.dumps(attributs, sort_keys=True, separators=(",", ":"))


def empreinte_attributs(attributs):
    """The digest of the root attributes but itself (geant_empreinte)."""
    reste = {k: v for k, v in attributs.items() if k != "geant_empreinte"}
    return hashlib.sha256(_canonique(reste).encode()).hexdigest()


def signer(attributs):
    """The attributes as JSON reads them back, with their digest."""
    a = json.loads(_canonique(attributs))
    a["geant_empreinte"] = empreinte_attributs(a)
    return a


def meme_identite(attributs, identite):
    identite = json.loads(_canonique(identite))
    return all(attributs.get(k) == identite[k] for k in CLES_IDENTITE)


# --- what belongs to a store ------------------------------------------------------------
# Every file and folder geant writes, by its place: anything else in a store's folder is
# the user's, and no operation of geant's removes it.
_CHUNK = re.compile(r"\d+(\.\d+)*")
_TUILE = re.compile(r"\d+_\d+")
_PROVISOIRE = re.compile(r".+\.[0-9a-f]{32}\.partial")   # zarr's own file being written
_BLOC = re.compile(r"bloc_\d{6}\.bin(\.\d+\.tmp)?")
_MARQUE = re.compile(r"\d+(\.\d+\.tmp)?")
_RACINE_FICHIERS = {".zgroup", ".zattrs", ".zmetadata", "verrou", "routages"}
# F and F_partiel: the field of a downscaling made by tiles (cascade.geant_desagregation).
_TABLEAUX = {"x", "y", "Qr", QR_PARTIEL, "zones", "crs", "F", "F_partiel"}
_GROUPES = {"tirages", "rangs", "empreintes"}


def _dans_tableau(relatif):
    nom = relatif[-1]
    return len(relatif) == 1 and (nom in (".zarray", ".zattrs") or _CHUNK.fullmatch(nom)
                                  or _PROVISOIRE.fullmatch(nom))


def est_a_nous(relatif, dossier=False):
    """Whether the path relatif (a tuple of names from the store's root) is one geant
    writes; dossier: it is a folder."""
    tete, reste = relatif[0], relatif[1:]
    if not reste:
        if dossier:
            return tete in _TABLEAUX or tete in _GROUPES or tete == "faites" \
                or tete.startswith("routage-")
        return tete in _RACINE_FICHIERS or bool(_PROVISOIRE.fullmatch(tete))
    if tete in _TABLEAUX:
        return not dossier and bool(_dans_tableau(reste))
    if tete in _GROUPES:
        if len(reste) == 1 and not dossier:
            return reste[0] in (".zgroup", ".zattrs") or bool(_PROVISOIRE.fullmatch(reste[0]))
        nom = reste[0]
        if not (_TUILE.fullmatch(nom) or (tete == "empreintes" and nom == "tuiles")):
            return False
        return dossier if len(reste) == 1 else (not dossier and bool(_dans_tableau(reste[1:])))
    if tete == "faites":
        return len(reste) == 1 and not dossier and bool(_MARQUE.fullmatch(reste[0]))
    if tete.startswith("routage-"):
        return len(reste) == 1 and not dossier and bool(_BLOC.fullmatch(reste[0]))
    return False


def etrangers(racine, premier=True):
    """The paths under the folder racine that geant does not write (only the first one
    when premier)."""
    racine = Path(racine)
    trouves = []
    for dossier, sous, fichiers in os.walk(racine):
        base = Path(dossier).relative_to(racine).parts
        for nom in list(sous):
            chemin = Path(dossier) / nom
            if chemin.is_symlink() or not est_a_nous(base + (nom,), dossier=True):
                trouves.append(chemin)
                sous.remove(nom)
        for nom in fichiers:
            chemin = Path(dossier) / nom
            if chemin.is_symlink() or not est_a_nous(base + (nom,)):
                trouves.append(chemin)
        if premier and trouves:
            return trouves[:1]
    return trouves


def supprimer(racine, garder=()):
    """Removes the files and folders geant wrote under racine, but the root entries named
    in garder, then racine itself when garder is empty and nothing else is left in it.
    Whatever geant does not write stays where it is."""
    racine = Path(racine)
    if not racine.is_dir() or racine.is_symlink():
        return
    for dossier, sous, fichiers in os.walk(racine, topdown=False):
        base = Path(dossier).relative_to(racine).parts
        if base and base[0] in garder:
            continue
        for nom in fichiers:
            relatif = base + (nom,)
            chemin = Path(dossier) / nom
            if relatif[0] not in garder and not chemin.is_symlink() and est_a_nous(relatif):
                os.unlink(chemin)
        for nom in sous:
            relatif = base + (nom,)
            chemin = Path(dossier) / nom
            if relatif[0] not in garder and not chemin.is_symlink() and est_a_nous(relatif, True):
                try:
                    os.rmdir(chemin)
                except OSError:   # something of the user's is left in it
                    pass
    if not garder:
        try:
            os.rmdir(racine)
        except OSError:
            pass


def supprimer_routage(dossier, attente=5.0):
    """Removes a scratch folder of the routing: its blocks' files, then the folder. A
    routing task cut short may still be writing its file on a worker: the removal is
    tried again for up to attente seconds, until the folder is gone (the later writes
    then fail); a file that is not a block's is left, with its folder."""
    import time
    dossier = Path(dossier)
    if not dossier.is_dir() or dossier.is_symlink() or not dossier.name.startswith("routage-"):
        return
    fin = time.monotonic() + attente
    while True:
        autres = False
        for f in dossier.iterdir():
            if _BLOC.fullmatch(f.name) and not f.is_symlink() and not f.is_dir():
                try:
                    f.unlink()
                except FileNotFoundError:   # renamed meanwhile by its task
                    pass
            elif os.path.lexists(f):
                autres = True
        try:
            dossier.rmdir()
            return
        except OSError:
            if autres or time.monotonic() > fin:
                return
            time.sleep(0.05)


def nettoyer_routages(partiel):
    """Removes the scratch folders that killed runs of the store being made in partiel
    left: those inside it, and those its file routages lists."""
    liste = Path(partiel) / "routages"
    dossiers = list(Path(partiel).glob("routage-*"))
    if liste.is_file():
        dossiers += [Path(ligne) for ligne in liste.read_text().splitlines() if ligne]
    for dossier in dossiers:
        supprimer_routage(dossier)
    if liste.is_file():
        liste.unlink()


def nettoyer_provisoires(partiel):
    """Removes the half-written files a killed run left in the store being made: zarr's
    (<key>.<32 hex>.partial) and the tiles' marks (<t>.<pid>.tmp)."""
    for dossier, _, fichiers in os.walk(partiel):
        for nom in fichiers:
            if _PROVISOIRE.fullmatch(nom) or (Path(dossier).name == "faites"
                                              and nom.endswith(".tmp") and _MARQUE.fullmatch(nom)):
                os.unlink(Path(dossier) / nom)


def compter_morceaux(dossier):
    """The chunks in an array's folder."""
    return sum(1 for nom in os.listdir(dossier) if _CHUNK.fullmatch(nom))


def noter_routage(partiel, dossier):
    """Notes a scratch folder outside the store being made, for nettoyer_routages."""
    with open(Path(partiel) / "routages", "a") as f:
        f.write(f"{Path(dossier).absolute()}\n")
        f.flush()
        os.fsync(f.fileno())


def attributs_du_dossier(chemin):
    """The root attributes of a Zarr group's folder (its .zattrs), or None."""
    try:
        with open(Path(chemin) / ".zattrs") as f:
            attributs = json.load(f)
    except (OSError, ValueError):
        return None
    return attributs if isinstance(attributs, dict) else None


def nature(chemin):
    """What is at chemin: "absent", "geant" (a complete store of this format), "ancien"
    (a store of an earlier version of geant), "partiel" (a store being made) or
    "autre"; and the root attributes."""
    chemin = Path(chemin)
    if not os.path.lexists(chemin):
        return "absent", None
    if chemin.is_symlink() or not chemin.is_dir():
        return "autre", None
    attributs = attributs_du_dossier(chemin)
    if attributs is None:
        return ("partiel", {}) if not etrangers(chemin) and not (chemin / ".zgroup").exists() \
            else ("autre", None)
    if "geant_entrees" not in attributs:
        return "autre", None
    if attributs.get("geant_format") != FORMAT:
        return "ancien", attributs
    return ("geant" if attributs.get("geant_etat") == "complet" else "partiel"), attributs


def dans_un_store(chemin):
    """The Zarr store (a folder holding .zgroup) that holds chemin, or None."""
    for parent in Path(chemin).parents:
        if (parent / ".zgroup").exists():
            return parent
    return None


def ecrire_atomique(chemin, octets):
    """Writes a small file whole: a temporary name beside it, then a rename."""
    provisoire = f"{chemin}.{os.getpid()}.tmp"
    with open(provisoire, "wb") as f:
        f.write(octets)
    os.replace(provisoire, chemin)


def prendre_verrou(dossier):
    """Creates the folder if needed and locks its file verrou: the open descriptor, held
    until the run ends; a run that holds it already makes this one refused."""
    import fcntl
    try:
        os.mkdir(dossier)
    except FileExistsError:
        pass
    fd = os.open(Path(dossier) / "verrou", os.O_RDWR | os.O_CREAT, 0o644)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        raise erreur(f"un autre calcul ecrit deja ce champ (dans {dossier}) : attendez sa fin !") \
            from None
    return fd


def echanger(a, b):
    """Exchanges the names of two folders in one step (Linux renameat2, the writers'
    own); False when the system cannot."""
    from .ecriture_sure import _echanger
    return _echanger(str(a), str(b))


def octets_lisibles(n):
    for unite, facteur in (("TB", 1e12), ("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if n >= facteur:
            return f"{n / facteur:.3g} {unite}"
    return f"{int(n)} B"
