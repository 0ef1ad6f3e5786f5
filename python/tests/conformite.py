"""The conformance table as files, and its Python runner.

A call folder holds appel.txt, one line per item:
    nom <plug-in>            nargout <k>            graine <seed or ->
    entree <class> <complex 0|1> <rows> <columns> [<pages>]
                             data in entree_<i>.bin, real part then imaginary part,
                             column-major, page after page (pages: a 3-D stack)
    entree ref <row> <k>     output k of row <row> of the same runner
Each runner writes into <call folder>/<runner>/: erreur.txt (the message as Octave
shows it, empty when the call succeeds), avertissements.txt (one warning a line),
texte.bin (the printed text) and, on success, for k = 1..nargout, sortie_<k>.txt
("<class> <rows> <columns>") and sortie_<k>.bin (the raw bytes).

    python3 conformite.py <runner> <list of call folders>   runs the Python side
"""
import contextlib
import io
import sys
import warnings
from pathlib import Path

import numpy as np

import cascade
from table_conformite import LIGNES, Ref

CLASSES = {"double": np.float64, "int32": np.int32, "uint8": np.uint8}


def nom_classe(a):
    return "double" if a.dtype.kind in "fc" else a.dtype.name


def ecrire_appels(racine, executants):
    """Writes the call folders of the table under `racine` and the list file; returns
    the list file."""
    dossiers = []
    for ligne in LIGNES:
        dossier = Path(racine) / ligne.nom
        for executant in executants:
            (dossier / executant).mkdir(parents=True)
        texte = [f"nom {ligne.plugin}", f"nargout {ligne.nargout}",
                 f"graine {'-' if ligne.graine is None else ligne.graine}"]
        for i, e in enumerate(ligne.entrees, start=1):
            if isinstance(e, Ref):
                texte.append(f"entree ref {e.ligne} {e.sortie}")
                continue
            a = cascade.vers_tableau(e)
            complexe = a.dtype.kind == "c"
            pages = f" {a.shape[2]}" if a.ndim == 3 else ""
            texte.append(f"entree {nom_classe(a)} {int(complexe)} {a.shape[0]} {a.shape[1]}{pages}")
            donnees = a.real.tobytes("F") + a.imag.tobytes("F") if complexe else a.tobytes("F")
            (dossier / f"entree_{i}.bin").write_bytes(donnees)
        (dossier / "appel.txt").write_text("\n".join(texte) + "\n")
        dossiers.append(str(dossier))
    liste = Path(racine) / "appels.txt"
    liste.write_text("\n".join(dossiers) + "\n")
    return liste


def _executer(ligne, dossier, executant, resultats):
    entrees = [resultats[e.ligne][e.sortie - 1] if isinstance(e, Ref) else e
               for e in ligne.entrees]
    fonction = getattr(cascade, ligne.plugin)
    texte = io.StringIO()
    erreur, sorties = "", []
    with warnings.catch_warnings(record=True) as vus, contextlib.redirect_stdout(texte):
        warnings.simplefilter("always")
        try:
            r = fonction(*entrees, nargout=ligne.nargout, graine=ligne.graine)
            sorties = [r] if ligne.nargout == 1 else list(r) if ligne.nargout > 1 else []
        except cascade.CascadeError as e:
            erreur = str(e)
    resultats[ligne.nom] = sorties
    sortie = Path(dossier) / executant
    (sortie / "erreur.txt").write_text(erreur)
    (sortie / "avertissements.txt").write_text(
        "".join(f"{w.message}\n" for w in vus if issubclass(w.category, cascade.CascadeWarning)))
    (sortie / "texte.bin").write_bytes(texte.getvalue().encode("latin-1"))
    for k, a in enumerate(sorties, start=1):
        (sortie / f"sortie_{k}.txt").write_text(f"{nom_classe(a)} {a.shape[0]} {a.shape[1]}\n")
        (sortie / f"sortie_{k}.bin").write_bytes(a.tobytes("F"))


def executer_python(executant, liste):
    dossiers = [d for d in Path(liste).read_text().splitlines() if d]
    resultats = {}
    for ligne, dossier in zip(LIGNES, dossiers):
        _executer(ligne, dossier, executant, resultats)


if __name__ == "__main__":
    executer_python(sys.argv[1], sys.argv[2])
