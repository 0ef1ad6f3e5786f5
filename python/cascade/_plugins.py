"""Calls of the plug-ins: inputs converted as Octave passes them, results,
errors, warnings and printed text as Octave shows them."""
import contextlib
import contextvars
import operator
import sys
import warnings
from pathlib import Path

import numpy as np

from . import _hote
from ._liste_plugins import NOMS, SORTIES

VARIABLE_GRAINE = "CASCADE_GRAINE"
VARIABLE_FILS = "CASCADE_THREADS"


class CascadeError(ValueError):
    """A plug-in refused its call; the text is the message Octave shows,
    "<plug-in>: <message>"."""

    def __init__(self, plugin, message, identifiant=""):
        super().__init__(f"{plugin}: {message}")
        self.plugin = plugin
        self.message = message
        self.identifiant = identifiant  # "cascade:<plug-in>", as in Octave

    def __reduce__(self):
        # Raised in a worker process, it comes back whole to the caller.
        return (type(self), (self.plugin, self.message, self.identifiant))


class CascadeWarning(UserWarning):
    """A warning of a plug-in, with the text Octave shows; its identifier (for
    example "cascade:convergence") in the attribute `identifiant`."""

    def __init__(self, texte, identifiant=""):
        super().__init__(texte)
        self.identifiant = identifiant


# Whether the plug-ins' printed text (the zoom's information line) is dropped.
_silence = contextvars.ContextVar("silence", default=False)


@contextlib.contextmanager
def silence():
    """Within it, the calls of this thread print nothing (the zoom's line is dropped)."""
    jeton = _silence.set(True)
    try:
        yield
    finally:
        _silence.reset(jeton)


def vers_tableau(valeur):
    """The 2-D array Octave would hand to a plug-in for `valeur`.

    int32 and uint8 arrays keep their class, complex arrays become complex double,
    every other numeric array-like (bool, other integers, single) becomes double.
    A scalar is 1 x 1, a 1-D sequence a 1 x n row (an empty one is 0 x 0, as []),
    a 3-D real array stays a stack of matrices (as Octave passes it), and an array
    of more dimensions keeps its first two and folds the others into pages.
    """
    a = np.asarray(valeur)
    if a.dtype.kind not in "biufc":
        raise TypeError(f"tableau numerique attendu, pas {a.dtype}")
    if a.dtype.kind == "c":
        a = a.astype(np.complex128, copy=False)
    elif a.dtype not in (np.dtype(np.int32), np.dtype(np.uint8)):
        a = a.astype(np.float64, copy=False)
    if a.ndim == 0:
        a = a.reshape(1, 1)
    elif a.ndim == 1:
        a = a.reshape(1, a.size) if a.size else a.reshape(0, 0)
    elif a.ndim > 3:
        a = a.reshape(a.shape[0], a.shape[1], -1, order="F")
    if a.ndim == 3 and a.dtype.kind == "c":
        a = a.reshape(a.shape[0], -1, order="F")  # complex stacks are refused as matrices
    return np.asfortranarray(a)


def variables_de_l_appel(graine):
    """The call's own settings: CASCADE_GRAINE set to `graine` for this call alone (the
    environment is left alone, so that calls from several threads keep their own
    seeds); None leaves the environment's value in charge. The plug-ins themselves judge
    the value."""
    if graine is None:
        return {}
    return {VARIABLE_GRAINE: graine if isinstance(graine, str) else str(operator.index(graine))}


GRAINE_MAX = 4294967295


def verifier_graine(nom, graine):
    """Refuses, as plug-in `nom` would but naming the keyword, a seed that is not None
    or an integer (or a text of decimal digits) from 0 to GRAINE_MAX."""
    if graine is None:
        return
    if isinstance(graine, str):
        valeur = int(graine) if graine.isascii() and graine.isdigit() else -1
    elif isinstance(graine, bool):
        valeur = -1
    else:
        try:
            valeur = operator.index(graine)
        except TypeError:
            valeur = -1
    if not 0 <= valeur <= GRAINE_MAX:
        raise CascadeError(nom, f"graine doit etre None ou un entier de 0 a {GRAINE_MAX}, "
                                f"pas {graine!r} !", f"cascade:{nom}")


def appeler(nom, entrees, nargout, graine=None, silencieux=False, fils=None):
    """Calls plug-in `nom` with `nargout` results; returns the list of results. The
    printed text goes to standard output unless `silencieux` or within silence().
    `fils`, a positive integer, is the call's own CASCADE_THREADS (None: the
    environment's)."""
    verifier_graine(nom, graine)
    tableaux = [vers_tableau(e) for e in entrees]
    variables = variables_de_l_appel(graine)
    if fils is not None:
        variables[VARIABLE_FILS] = str(operator.index(fils))
    # Calls from several threads run at once (those of one plug-in take turns).
    erreur, message, identifiant, avertissements, texte, sorties = _hote.appeler(
        nom, nargout, tableaux, variables)
    for a, id_avertissement in avertissements:
        warnings.warn(CascadeWarning(a, id_avertissement), stacklevel=3)
    if texte and not (silencieux or _silence.get()):
        sys.stdout.write(texte.decode("latin-1"))
    if erreur:
        raise CascadeError(nom, message, identifiant)
    return sorties[:max(nargout, 1)]


def _nargout_usuel(nom, entrees):
    usuel, une_entree = SORTIES[nom]
    return une_entree if len(entrees) == 1 else usuel


def _aide(nom):
    """The plug-in's help text, from the help file beside the package."""
    chemin = Path(__file__).with_name("aides") / f"{nom}.m"
    try:
        lignes = chemin.read_text(encoding="utf-8").splitlines()
    except OSError:
        return ""
    texte = []
    for ligne in lignes:
        if not ligne.startswith("%"):
            break
        texte.append(ligne[1:])
    return "\n".join(texte)


_NOTE_PYTHON = """
    From Python: the same inputs in the same order (NumPy arrays or array-likes,
    converted as Octave passes them), keywords nargout (the number of results,
    by default {usuel}), graine (the seed: the call's own CASCADE_GRAINE;
    None leaves the environment's in charge) and silencieux (True drops the text the
    plug-in prints, the zoom's information line). One result comes back as an array,
    several as a tuple. A refusal raises cascade.CascadeError with the message
    Octave shows; warnings come as cascade.CascadeWarning."""


def fabriquer(nom):
    """The Python function of plug-in `nom`."""
    def plugin(*entrees, nargout=None, graine=None, silencieux=False):
        k = _nargout_usuel(nom, entrees) if nargout is None else int(nargout)
        sorties = appeler(nom, entrees, k, graine, silencieux)
        return sorties[0] if k <= 1 else tuple(sorties)

    usuel, une_entree = SORTIES[nom]
    usuel = str(usuel) if une_entree == usuel else f"{usuel}, {une_entree} with a single input"
    plugin.__name__ = plugin.__qualname__ = nom
    plugin.__doc__ = _aide(nom) + "\n" + _NOTE_PYTHON.format(usuel=usuel)
    return plugin
