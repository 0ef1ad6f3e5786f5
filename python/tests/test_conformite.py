"""The same table of calls through Python, our own host and Octave (its MEX modules and
its native modules), each in a fresh process: every file of every call must be the same
bytes."""
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from conftest import environnement_python
from conformite import ecrire_appels
from table_conformite import LIGNES, REPRISES

ICI = Path(__file__).parent
OCTAVE = os.environ.get("CASCADE_OCTAVE_CLI")
# Octave's runners and the folder of the modules each one loads.
MODULES_OCTAVE = {"octave": "CASCADE_OCTAVE_MODULES", "octave_natif": "CASCADE_OCTAVE_MODULES_NATIFS"}
EXECUTANTS = ["python", "hote"] + (list(MODULES_OCTAVE) if OCTAVE else [])


@pytest.fixture(scope="module")
def appels(tmp_path_factory):
    racine = tmp_path_factory.mktemp("conformite")
    liste = ecrire_appels(racine / "appels", EXECUTANTS)
    commandes = {
        "python": [sys.executable, str(ICI / "conformite.py"), "python", str(liste)],
        "hote": [os.environ["CASCADE_EXECUTER_APPELS"], "hote", str(liste)],
    }
    for executant, variable in MODULES_OCTAVE.items() if OCTAVE else ():
        commandes[executant] = [
            OCTAVE, "--no-gui", "--norc", "--no-history", "--quiet", "--eval",
            f"crash_dumps_octave_core(false); addpath('{os.environ[variable]}');"
            f" addpath('{ICI}'); executer_appels('{executant}', '{liste}');"]
    for executant, commande in commandes.items():
        cwd = racine / f"courant_{executant}"
        cwd.mkdir()
        fini = subprocess.run(commande, cwd=cwd, env=environnement_python(),
                              capture_output=True, text=True, timeout=600)
        assert fini.returncode == 0, f"{executant}: {fini.stderr}"
    return racine / "appels"


def contenu(dossier):
    return {f.name: f.read_bytes() for f in sorted(dossier.iterdir())}


@pytest.mark.parametrize("executant", ["python", *MODULES_OCTAVE])
@pytest.mark.parametrize("ligne", LIGNES, ids=[l.nom for l in LIGNES])
def test_memes_octets_partout(appels, ligne, executant):
    if executant not in EXECUTANTS:
        pytest.skip("octave-cli is not part of this build (CASCADE_OCTAVE_CLI unset): "
                    "compared between Python and our host only")
    reference = contenu(appels / ligne.nom / "hote")
    assert "erreur.txt" in reference
    autre = contenu(appels / ligne.nom / executant)
    assert sorted(autre) == sorted(reference)
    differents = [nom for nom in reference if autre[nom] != reference[nom]]
    assert not differents, f"{executant} differs from our host in {differents}"


@pytest.mark.parametrize("ligne, premiere", REPRISES, ids=[r[0] for r in REPRISES])
def test_une_graine_redonne_les_memes_octets_apres_d_autres_appels(appels, ligne, premiere):
    for executant in EXECUTANTS:
        assert contenu(appels / ligne / executant) == contenu(appels / premiere / executant), executant


def test_les_fichiers_compares_portent_le_message_le_texte_et_l_avertissement(appels):
    hote = appels / "sim_loi_inconnue" / "hote"
    assert (hote / "erreur.txt").read_text() == "simuler_cascade: Loi inconnue !"
    hote = appels / "sim_avertit_puis_refuse" / "hote"
    assert (hote / "avertissements.txt").read_text() == "simuler_cascade: La convergence n'est pas guarantie !\n"
    assert (hote / "erreur.txt").read_text() == "simuler_cascade: type de motif inconnu !"
    assert (appels / "zoom" / "hote" / "texte.bin").read_text().startswith("nombre de points tires : ")


@pytest.mark.parametrize("nom, message", [
    ("sim_dx_infini", "simuler_cascade: dx doit etre fini !"),
    ("sim_mu_nan", "simuler_cascade: Le parametre mu doit etre fini !"),
    ("sim_sigma2_infini", "simuler_cascade: Le parametre sigma2 doit etre fini !"),
    ("sim_temp_infini", "simuler_cascade: Le parametre Temp doit etre fini !"),
    ("sim_sigma2_nan", "simuler_cascade: Le parametre sigma2 doit etre fini !"),
    ("sim_temp_nan", "simuler_cascade: Le parametre Temp doit etre fini !"),
    ("sim_c_nan", "simuler_cascade: Le parametre C doit etre fini !"),
    ("sim_ellipse_nan", "simuler_cascade: Les valeurs de l'ellipse doivent etre finies !"),
    ("sim_profil_infini", "simuler_cascade: Les points du shaper doivent etre finis !"),
    ("sim_b_nan_ignore", ""),
    ("zoom_coin_nan", "zoomer_cascade: x_cadre et y_cadre doivent etre finis !"),
    ("zoom_dx_infini", "zoomer_cascade: dx doit etre fini !"),
    ("gris_borne_nan", ""),
    ("trace_k_nan", ""),
    ("theorie_H_nan", "theorie_cascade: H doit etre dans ]-1, 1[ !"),
])
def test_valeurs_non_finies_refusees_ou_comprises(appels, nom, message):
    assert (appels / nom / "hote" / "erreur.txt").read_text() == message


@pytest.mark.parametrize("nom, message", [
    ("analyse", ""), ("analyse_premieres", ""), ("analyse_pile", ""), ("analyse_nan", ""),
    ("analyse_une_entree", "analyser_champ: Mauvais nombre d'arguments !"),
    ("analyse_negatif", "analyser_champ: Les valeurs du champ doivent etre positives ou nulles "
                        "et finies (NaN hors de la region) !"),
    ("analyse_cotes_egaux", "analyser_champ: Les cotes des boites doivent etre des entiers de 1 a "
                            "min(ny, nx), au moins deux differents !"),
    ("analyse_q_dtm_un", "analyser_champ: q_dtm doit etre un scalaire reel strictement positif, "
                         "fini et different de 1 !"),
    ("analyse_entiers", "analyser_champ: Le champ doit etre un tableau reel de doubles !"),
    ("analyse_fluctuations", ""), ("analyse_H_tenu", ""),
    ("analyse_H_hors", "analyser_champ: H doit etre dans ]-1, 1[, ou NaN pour l'estimer !"),
    ("analyse_H_nan_noeud", "analyser_champ: Les valeurs du champ doivent etre finies (sans NaN) "
                            "quand H n'est pas nul !"),
])
def test_analyses_faites_ou_refusees(appels, nom, message):
    assert (appels / nom / "hote" / "erreur.txt").read_text() == message


def test_analyse_premieres_sorties_comme_l_appel_complet(appels):
    for k in (1, 2):
        assert ((appels / "analyse_premieres" / "hote" / f"sortie_{k}.bin").read_bytes() ==
                (appels / "analyse" / "hote" / f"sortie_{k}.bin").read_bytes())


def test_analyse_de_la_pile_finie_ou_il_le_faut(appels):
    hote = appels / "analyse_pile" / "hote"
    for k in (1, 2, 3, 6, 9):
        assert np.isfinite(np.frombuffer((hote / f"sortie_{k}.bin").read_bytes())).all(), k


@pytest.mark.parametrize("nom, message", [
    ("ajuste_une_entree", "ajuster_cascade: Il faut six a treize arguments en entree !"),
    ("ajuste_rien_de_libre", "ajuster_cascade: Il faut au moins un parametre libre !"),
    ("ajuste_H_hors", "ajuster_cascade: H doit etre dans ]-1, 1[, ou NaN pour l'estimer !"),
    ("ajuste_constant", "ajuster_cascade: Trop peu d'ordres ajustables (hors 0 et 1, sous "
                        "min(q_D, q_s)) pour les parametres libres !"),
])
def test_ajustements_refuses(appels, nom, message):
    assert (appels / nom / "hote" / "erreur.txt").read_text() == message


def test_ajustements_faits_avec_des_parametres_finis(appels):
    for nom in ("ajuste_champ", "ajuste_ellipse", "ajuste_pile"):
        hote = appels / nom / "hote"
        assert np.isfinite(np.frombuffer((hote / "sortie_1.bin").read_bytes())).all(), nom
