"""Writing a file or a store without losing anything of the user's.

A writer names its target and says how it recognises its own earlier output there.
The target is refused unless it is absent or is such an output; the new content is
written under a temporary name beside it (".<name>.partiel-<host>-<process>-XXXXXXXX",
in the same folder, so on the same file system) and renamed over the target only once
complete. An error or an interruption removes the temporary name, so that no file or
store that looks complete is ever left half written; a process killed outright leaves
only the hidden temporary name, never the target, and the next writing of the same
target on that host removes it.

    with ecrire_a_cote("champ.nc", est_a_nous) as temporaire:
        ecrire_tout(temporaire)

A folder (a Zarr store) is marked as ours from its creation by the file MARQUE at its
root, which records the writer and, once the store is complete, every file it wrote;
dossier_a_nous accepts a folder only if it holds exactly those files.
"""
import contextlib
import ctypes
import errno
import json
import os
import secrets
import shutil
import socket
from pathlib import Path

# The file that marks a folder as written by cascade.
MARQUE = ".cascade"


class CibleRefusee(FileExistsError):
    """A path a writer will not replace: it holds something the writer did not write."""

    def __init__(self, chemin, raison):
        super().__init__(errno.EEXIST, f"{chemin} {raison} : il ne sera pas remplace !")
        self.chemin = str(chemin)

    def __str__(self):
        return self.strerror


def _dossier_de(chemin):
    parent = Path(os.path.abspath(chemin)).parent
    if not parent.is_dir():
        raise FileNotFoundError(
            errno.ENOENT, f"impossible d'ecrire {chemin} : le dossier {parent} n'existe pas !")
    return parent


def verifier_cible(chemin, est_a_nous, dossier=False):
    """Refuses `chemin` (CibleRefusee) unless it is absent or an earlier output of the
    writer (est_a_nous(chemin) true), of the right kind (a folder when `dossier`, else
    a file); a symbolic link is never replaced. FileNotFoundError if its folder is
    missing."""
    chemin = Path(chemin)
    _dossier_de(chemin)
    if chemin.is_symlink():
        raise CibleRefusee(chemin, "est un lien symbolique")
    if not chemin.exists():
        return
    if dossier and not chemin.is_dir():
        raise CibleRefusee(chemin, "existe et n'est pas un dossier")
    if not dossier and not chemin.is_file():
        raise CibleRefusee(chemin, "existe et n'est pas un fichier")
    if not est_a_nous(chemin):
        raise CibleRefusee(chemin, "existe et n'a pas ete ecrit par cascade" if not dossier
                           else "existe et n'est pas un store ecrit par cascade (ou contient "
                                "d'autres fichiers)")


def _machine():
    return "".join(c if c.isalnum() else "_" for c in socket.gethostname()) or "machine"


def nom_temporaire(chemin, sorte="partiel"):
    """A new hidden name beside `chemin`: .<name>.<sorte>-<host>-<process>-<8 hex
    digits>, which says who writes it."""
    chemin = Path(chemin)
    return chemin.with_name(f".{chemin.name}.{sorte}-{_machine()}-{os.getpid()}-"
                            f"{secrets.token_hex(4)}")


def _vivant(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:   # alive, of another user
        return True
    return True


def nettoyer_restes(chemin):
    """Removes the temporary names beside `chemin` that a writer of this host left
    when it was killed outright (its process is gone); those of running writers and
    of other hosts stay."""
    chemin = Path(chemin)
    prefixe = f".{chemin.name}.partiel-{_machine()}-"
    try:
        voisins = list(chemin.absolute().parent.iterdir())
    except OSError:
        return
    for voisin in voisins:
        if not voisin.name.startswith(prefixe):
            continue
        pid = voisin.name[len(prefixe):].split("-", 1)[0]
        if pid.isdigit() and not _vivant(int(pid)):
            supprimer(voisin)


def _creer_temporaire(chemin, dossier):
    while True:
        temporaire = nom_temporaire(chemin)
        try:
            if dossier:
                os.mkdir(temporaire, 0o777)
            else:
                os.close(os.open(temporaire, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o666))
            return temporaire
        except FileExistsError:
            continue


def supprimer(chemin):
    """Removes a file or a folder tree, if it is there."""
    chemin = Path(chemin)
    if chemin.is_dir() and not chemin.is_symlink():
        shutil.rmtree(chemin, ignore_errors=True)
    else:
        with contextlib.suppress(FileNotFoundError):
            chemin.unlink()


_RENAME_EXCHANGE = 2


def _echanger(a, b):
    """Swaps two paths in one atomic step (Linux renameat2); False where it cannot."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        renameat2 = libc.renameat2
    except (OSError, AttributeError):
        return False
    AT_FDCWD = -100
    fait = renameat2(AT_FDCWD, os.fsencode(a), AT_FDCWD, os.fsencode(b), _RENAME_EXCHANGE)
    return fait == 0


def remplacer(temporaire, chemin):
    """Puts `temporaire` at `chemin`: a file by one atomic rename; a folder by a swap
    (atomic where the system allows it) after which the old folder is removed."""
    temporaire, chemin = Path(temporaire), Path(chemin)
    if not temporaire.is_dir() or not chemin.exists():
        os.replace(temporaire, chemin)
        return
    if not _echanger(temporaire, chemin):
        ancien = nom_temporaire(chemin, "ancien")
        os.rename(chemin, ancien)
        os.rename(temporaire, chemin)
        temporaire = ancien
    supprimer(temporaire)


@contextlib.contextmanager
def ecrire_a_cote(chemin, est_a_nous, dossier=False):
    """Yields a new temporary path beside `chemin` (an empty file, or an empty folder
    when `dossier`) for the writer to fill; once the block ends without error, it
    replaces `chemin`, which is checked again then (verifier_cible). On any error or
    interruption the temporary path is removed and `chemin` is left as it was."""
    verifier_cible(chemin, est_a_nous, dossier)
    nettoyer_restes(chemin)
    temporaire = _creer_temporaire(chemin, dossier)
    try:
        yield temporaire
        while True:
            verifier_cible(chemin, est_a_nous, dossier)
            try:
                remplacer(temporaire, chemin)
                break
            except OSError as e:
                # Another writer put a folder there since the check: judged as any other.
                if e.errno not in (errno.ENOTEMPTY, errno.EEXIST) or not os.path.lexists(chemin):
                    raise
    except BaseException:
        supprimer(temporaire)
        raise


def marquer_dossier(dossier, ecrivain):
    """Marks a new folder as written by `ecrivain` (a store in the making)."""
    _ecrire_marque(dossier, {"ecrivain": ecrivain, "complet": False})


def _contenu(dossier):
    """The files under `dossier`, as relative POSIX paths, and whether anything there is
    neither a file nor a folder (a link, a socket)."""
    fichiers, etranger = set(), False
    for racine, dossiers, noms in os.walk(dossier):
        for nom in dossiers + noms:
            p = Path(racine) / nom
            if p.is_symlink() or not (p.is_dir() or p.is_file()):
                etranger = True
        for nom in noms:
            fichiers.add((Path(racine) / nom).relative_to(dossier).as_posix())
    return fichiers, etranger


def sceller_dossier(dossier, ecrivain):
    """Records in the mark every file the writer put in `dossier`: the store is
    complete."""
    fichiers, _ = _contenu(dossier)
    fichiers.discard(MARQUE)
    _ecrire_marque(dossier, {"ecrivain": ecrivain, "complet": True, "fichiers": sorted(fichiers)})


def _ecrire_marque(dossier, contenu):
    chemin = Path(dossier) / MARQUE
    provisoire = chemin.with_name(MARQUE + ".provisoire")
    provisoire.write_text(json.dumps(contenu), encoding="utf-8")
    os.replace(provisoire, chemin)


def lire_marque(dossier):
    """The mark of a folder, or None when it has none (or an unreadable one)."""
    try:
        marque = json.loads((Path(dossier) / MARQUE).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return None
    return marque if isinstance(marque, dict) else None


def dossier_a_nous(dossier, ecrivains=None):
    """Whether `dossier` is a complete store of ours (of one of `ecrivains`, when
    given) holding nothing but the files it wrote."""
    marque = lire_marque(dossier)
    if marque is None or not marque.get("complet") or not isinstance(marque.get("fichiers"), list):
        return False
    if ecrivains is not None and marque.get("ecrivain") not in ecrivains:
        return False
    fichiers, etranger = _contenu(dossier)
    return not etranger and fichiers == {MARQUE, *marque["fichiers"]}
