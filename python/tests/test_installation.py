"""The package as a wheel installs it: modules carried inside and found relative to the
package, no path of the build machine, the console script. The test python_suite builds
the wheel, deletes its sources and build folder, installs it into a fresh virtual
environment and names the wheel and the build paths in the environment."""
import os
import shutil
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

import numpy as np
import pytest

import cascade
from cascade import _hote

ROUE = os.environ.get("CASCADE_ROUE")
pytestmark = pytest.mark.skipif(
    not ROUE, reason="checks the installed wheel: run by the test python_suite")

PAQUET = Path(cascade.__file__).resolve().parent
SOURCES_PYTHON = Path(__file__).resolve().parents[1] / "cascade"
# A law without the Gaussian carried between calls: a seed alone fixes the field.
SIMULATION = (1, 1, 0.05, 1 / 64, 3, [0.5, 0, 1], 2, 0)


def chemins_construction():
    """The source tree, the build folder and the wheel's deleted build copy, as given
    and resolved."""
    chemins = [Path(c) for c in os.environ.get("CASCADE_CHEMINS_CONSTRUCTION", "").split(os.pathsep) if c]
    assert len(chemins) == 3
    return chemins


def test_paquet_installe_charge_ses_propres_modules():
    assert sys.prefix != sys.base_prefix
    assert PAQUET == Path(sysconfig.get_paths()["platlib"]).resolve() / "cascade"
    assert not chemins_construction()[2].exists()
    assert Path(_hote.__file__).resolve().parent == PAQUET
    assert Path(_hote.dossier_modules) == PAQUET / "modules"
    assert _hote.version_module("tracer_spline") == "MATLAB R14 native"
    Qr, T, Z = cascade.simuler_cascade(*SIMULATION, graine=11)
    assert Qr.shape == (65, 65) and T.shape[0] == 6 and T.shape[1] > 0


def test_roue_complete_sans_chemin_de_la_machine(tmp_path):
    with zipfile.ZipFile(ROUE) as roue:
        noms = roue.namelist()
        roue.extractall(tmp_path)
    assert {n for n in noms if n.count("/") == 1 and n.startswith("cascade/") and n.endswith(".py")} == \
        {f"cascade/{p.name}" for p in SOURCES_PYTHON.glob("*.py")} | \
        {"cascade/_version.py", "cascade/_liste_plugins.py"}
    assert {n for n in noms if n.startswith("cascade/modules/")} == \
        {f"cascade/modules/{nom}.so" for nom in cascade.NOMS} | {"cascade/modules/libcascade_hote_en_processus.so"}
    assert {n for n in noms if n.startswith("cascade/aides/")} == \
        {f"cascade/aides/{nom}.m" for nom in cascade.NOMS} | {"cascade/aides/Contents.m"}
    licence = (SOURCES_PYTHON.parents[1] / "paquet" / "COPYING").read_bytes()
    assert [n for n in noms if n.endswith(".dist-info/COPYING")] and \
        all((tmp_path / n).read_bytes() == licence for n in noms if n.endswith(".dist-info/COPYING"))

    interdits = set()
    for chemin in chemins_construction():
        interdits |= {str(chemin).encode(), str(chemin.resolve()).encode()}
    for nom in noms:
        contenu = (tmp_path / nom).read_bytes()
        assert not [c for c in interdits if c in contenu], nom
        if contenu[:4] == b"\x7fELF":
            dynamique = subprocess.run(["readelf", "-d", str(tmp_path / nom)], check=True,
                                       capture_output=True, text=True).stdout
            chemins = [ligne.split("[", 1)[1].rstrip("]").split(":")
                       for ligne in dynamique.splitlines() if "RPATH" in ligne or "RUNPATH" in ligne]
            assert chemins, nom
            assert all(c.startswith("$ORIGIN") for liste in chemins for c in liste), (nom, chemins)


def test_paquet_deplace_trouve_ses_modules(tmp_path):
    ailleurs = tmp_path / "ailleurs"
    shutil.copytree(PAQUET, ailleurs / "cascade", ignore=shutil.ignore_patterns("__pycache__"))
    sortie = tmp_path / "Qr.npy"
    code = ("import sys, numpy as np, cascade; from cascade import _hote; "
            "print(cascade.__file__); print(_hote.dossier_modules); "
            f"np.save(sys.argv[1], cascade.simuler_cascade(*{SIMULATION!r}, graine=11)[0])")
    env = dict(os.environ, PYTHONPATH=str(ailleurs))
    fini = subprocess.run([sys.executable, "-c", code, str(sortie)], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=120)
    assert fini.returncode == 0, fini.stderr
    fichier, modules = fini.stdout.splitlines()
    assert Path(fichier).resolve() == ailleurs / "cascade" / "__init__.py"
    assert Path(modules) == ailleurs / "cascade" / "modules"
    attendu = cascade.simuler_cascade(*SIMULATION, graine=11)[0]
    assert np.load(sortie).tobytes() == attendu.tobytes()


def test_commande_cascade(tmp_path):
    commande = Path(sys.executable).parent / "cascade"
    version = subprocess.run([commande, "--version"], cwd=tmp_path, capture_output=True,
                             text=True, timeout=60, check=True)
    assert version.stdout.strip() == f"cascade {cascade.__version__}"
    assert cascade.__version__ == (SOURCES_PYTHON.parents[1] / "VERSION").read_text().split()[0]
    x_max, y_max, r_min, dx, loi, parametres, motif, angle = SIMULATION
    fini = subprocess.run(
        [commande, "simuler", "--x-max", str(x_max), "--y-max", str(y_max), "--r-min", str(r_min),
         "--dx", str(dx), "--loi", str(loi), "--parametres-loi", *map(str, parametres),
         "--motif", str(motif), "--angle", str(angle), "--graine", "11", "--sortie", "sortie",
         "--sans-progression"], cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert fini.returncode == 0, fini.stderr
    Qr = np.load(tmp_path / "sortie" / "simulation_11_Qr.npy")
    assert Qr.tobytes() == cascade.simuler_cascade(*SIMULATION, graine=11)[0].tobytes()
