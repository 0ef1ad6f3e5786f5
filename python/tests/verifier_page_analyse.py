"""Regenerates the analysis page into a temporary folder and checks it: every verdict of
its validation table is "yes", every image it shows is written at its size and is not
blank, and the page is the one committed in doc/ with its images, so that neither can
rot. Prints "N passed, N failed"; exit status 1 on a failure.

    PYTHONPATH=build/python CASCADE_THREADS=4 /usr/bin/python3 \\
        python/tests/verifier_page_analyse.py doc
"""
import re
import sys
import tempfile
from pathlib import Path

import numpy as np
from matplotlib.image import imread

from cascade import page_analyse

resultats = {"passed": 0, "failed": 0}


def verifier(condition, texte):
    resultats["passed" if condition else "failed"] += 1
    if not condition:
        print(f"ECHEC : {texte}")


def verdicts(page):
    """The last cell of each row of the validation table (the table whose header holds
    "within")."""
    lignes = page.splitlines()
    entete = next(i for i, l in enumerate(lignes) if l.startswith("| law |") and "within" in l)
    cellules = []
    for l in lignes[entete + 2:]:
        if not l.startswith("|"):
            break
        cellules.append((l, l.strip("|").split("|")[-1].strip()))
    return cellules


def verifier_image(dossier, nom, taille):
    chemin = dossier / nom
    if not chemin.is_file():
        verifier(False, f"{nom} was not written")
        return
    A = imread(chemin)
    couleurs = np.unique(A.reshape(-1, A.shape[2]), axis=0).shape[0]
    verifier(A.shape[1] == taille[0] and A.shape[0] == taille[1] and couleurs > 16,
             f"{nom} is a {taille[0]} x {taille[1]} picture ({A.shape[1]} x {A.shape[0]}, "
             f"{couleurs} colours)")


def main(reference):
    reference = Path(reference)
    with tempfile.TemporaryDirectory() as dossier:
        dossier = Path(dossier)
        verifier(page_analyse.CHEMIN_TERRAIN.is_file(),
                 f"the sample elevation model {page_analyse.CHEMIN_TERRAIN} is installed "
                 "(Debian package python-matplotlib-data)")
        validations = page_analyse.generer_page(dossier)
        page = (dossier / "analyse.md").read_text(encoding="utf-8")
        lignes = verdicts(page)
        verifier(len(lignes) == len(page_analyse.CAS),
                 f"the validation table has one row per case ({len(lignes)})")
        for ligne, verdict in lignes:
            verifier(verdict == "yes", f"within its tolerance: {ligne}")
        verifier([v == "yes" for _, v in lignes] == [v.reussi for v in validations],
                 "the table's verdicts are the validations'")
        noms = re.findall(r"!\[[^\]]*\]\(([^)]+\.png)\)", page)
        verifier(sorted(noms) == sorted(page_analyse.TAILLES_IMAGES),
                 f"the page shows its images ({', '.join(noms)})")
        for nom in noms:
            verifier_image(dossier, nom, page_analyse.TAILLES_IMAGES.get(nom, (0, 0)))
        engagee = reference / "analyse.md"
        verifier(engagee.is_file() and engagee.read_text(encoding="utf-8") == page,
                 "doc/analyse.md is the page the generator writes (run "
                 "python3 -m cascade.page_analyse doc to update it)")
        manquantes = [n for n in noms if not (reference / n).is_file()]
        verifier(not manquantes, f"images missing from doc/: {', '.join(manquantes)}")
    print(f"{resultats['passed']} passed, {resultats['failed']} failed")
    return 1 if resultats["failed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "doc"))
