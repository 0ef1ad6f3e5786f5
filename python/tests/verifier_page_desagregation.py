"""Regenerates the downscaling page into a temporary folder and checks it: every block
mean of 'cellule' equals its cell to rounding, the verdicts of its tables are the
generator's, its picture is written at its size and is not blank, and the page is the
one committed in doc/ with its picture, so that neither can rot. Prints
"N passed, N failed"; exit status 1 on a failure.

    PYTHONPATH=build/python CASCADE_THREADS=4 /usr/bin/python3 \\
        python/tests/verifier_page_desagregation.py doc
"""
import re
import sys
import tempfile
from pathlib import Path

import numpy as np
from matplotlib.image import imread

from cascade import page_desagregation

resultats = {"passed": 0, "failed": 0}


def verifier(condition, texte):
    resultats["passed" if condition else "failed"] += 1
    if not condition:
        print(f"ECHEC : {texte}")


def verdicts_de_la_page(page):
    """The last cell of every row of the comparison tables (header "within tolerance"),
    but the truth's and the theory's."""
    cellules, dans_table = [], False
    for ligne in page.splitlines():
        if ligne.startswith("| method |") and "within tolerance" in ligne:
            dans_table = True
            continue
        if dans_table and ligne.startswith("|---"):
            continue
        if dans_table and ligne.startswith("|"):
            c = [x.strip() for x in ligne.strip("|").split("|")]
            if c[0] not in ("truth", "theory"):
                cellules.append((c[0], c[-1]))
            continue
        dans_table = False
    return cellules


def main(reference):
    reference = Path(reference)
    with tempfile.TemporaryDirectory() as dossier:
        dossier = Path(dossier)
        verdicts = page_desagregation.generer_page(dossier)
        page = (dossier / "desagregation.md").read_text(encoding="utf-8")
        for v in verdicts:
            if v.methode.startswith("cellule") and v.table != "dry fraction":
                verifier("erreur" not in v.manques,
                         f"{v.table}, {v.methode}: every block mean equals its cell within "
                         f"{page_desagregation.TOLERANCE_CELLULE:g}")
        lignes = verdicts_de_la_page(page)
        attendus = [(v.methode, "yes" if v.reussi else "misses " + ", ".join(v.manques))
                    for v in verdicts if v.table != "dry fraction"]
        verifier(lignes == attendus, "the tables' verdicts are the generator's")
        noms = re.findall(r"!\[[^\]]*\]\(([^)]+\.png)\)", page)
        verifier(sorted(noms) == sorted(page_desagregation.TAILLES_IMAGES),
                 f"the page shows its pictures ({', '.join(noms)})")
        for nom in noms:
            A = imread(dossier / nom)
            largeur, hauteur = page_desagregation.TAILLES_IMAGES.get(nom, (0, 0))
            couleurs = np.unique(A.reshape(-1, A.shape[2]), axis=0).shape[0]
            verifier(A.shape[1] == largeur and A.shape[0] == hauteur and couleurs > 16,
                     f"{nom} is a {largeur} x {hauteur} picture ({A.shape[1]} x {A.shape[0]}, "
                     f"{couleurs} colours)")
            verifier((reference / nom).is_file(), f"{nom} is in {reference}")
        engagee = reference / "desagregation.md"
        verifier(engagee.is_file() and engagee.read_text(encoding="utf-8") == page,
                 "doc/desagregation.md is the page the generator writes (run "
                 "python3 -m cascade.page_desagregation doc to update it)")
    print(f"{resultats['passed']} passed, {resultats['failed']} failed")
    return 1 if resultats["failed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "doc"))
