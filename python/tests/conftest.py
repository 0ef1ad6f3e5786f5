"""The suite's order, its fixtures and its guard. Every test must leave the process as
it found it, so that its verdict and every later test's do not depend on the order they
run in. The suite runs shuffled, as the C++ suite does: the test files in a random order
and the tests of each file in a random order, from a fixed seed that the header and the
summary print (--graine-ordre=N for another order, 0 for the written one). Around each
test the guard notes what one test could leave to the next (the CASCADE_ environment,
which holds the plug-ins' thread, vector and seed settings; the current folder, where
pile_etats writes; the package's silence setting; our host's result arrays alive) and
fails the test that changed any of it; the session fails if it ends changed (a fixture
of wider scope). A plug-in module's own state (its Gaussian value carried between calls,
its clock) changes with every call by design: a seeded call does not depend on it
(test_graines), and the shuffled order finds a test that does."""
import gc
import os
import random
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import cascade  # noqa: E402
from cascade import _hote, _plugins  # noqa: E402


# The seed of the suite's order, the C++ suite's (scripts/tester.sh).
GRAINE_ORDRE = 4242


def pytest_addoption(parser):
    parser.addoption("--graine-ordre", type=int, default=GRAINE_ORDRE,
                     help=f"seed of the shuffled order (default {GRAINE_ORDRE}; 0: the written order)")


def ligne_ordre(config):
    graine = config.getoption("graine_ordre")
    return f"order: shuffled, --graine-ordre={graine}" if graine else "order: as written"


def pytest_report_header(config):
    return ligne_ordre(config)


def pytest_terminal_summary(terminalreporter, config):
    # Again at the end, where -q shows it too, to run a failing order again.
    terminalreporter.write_line(ligne_ordre(config))


@pytest.hookimpl(trylast=True)
def pytest_collection_modifyitems(config, items):
    graine = config.getoption("graine_ordre")
    if not graine:
        return
    hasard = random.Random(graine)
    fichiers = {}
    for item in items:
        fichiers.setdefault(item.nodeid.split("::", 1)[0], []).append(item)
    groupes = list(fichiers.values())
    hasard.shuffle(groupes)
    for groupe in groupes:
        hasard.shuffle(groupe)
    items[:] = [item for groupe in groupes for item in groupe]


@pytest.fixture
def dossier_courant(tmp_path, monkeypatch):
    """A fresh current directory (pile_etats writes pile.dat there)."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


def environnement_python():
    """The environment of a child Python process that imports cascade."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in [str(Path(cascade.__file__).parents[1]),
                                                    str(Path(__file__).parent),
                                                    env.get("PYTHONPATH", "")] if p)
    return env


def etat_processus():
    """What a test could leave to the next, each as a value compared whole."""
    try:
        dossier = os.getcwd()
    except OSError:  # the current folder was deleted
        dossier = None
    return {
        "the CASCADE_ environment": {k: v for k, v in os.environ.items() if k.startswith("CASCADE_")},
        "the current folder": dossier,
        "the package's silence setting": _plugins._silence.get(),
    }


# The host's result arrays alive as the test's own call starts, with its function
# fixtures made, and whether the call failed (its traceback then holds the arrays).
AVANT_L_APPEL = pytest.StashKey[tuple]()


def tableaux_vivants(au_plus=0):
    """The host's result arrays alive, those only held in reference cycles not counted:
    cycles are collected (some 30 ms) unless the count is already at most `au_plus`."""
    n = _hote.tableaux_vivants()
    if n <= au_plus:
        return n
    gc.collect()
    return _hote.tableaux_vivants()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_call(item):
    avant = tableaux_vivants()
    resultat = yield
    item.stash[AVANT_L_APPEL] = (avant, resultat.excinfo is not None)


def difference(avant, apres):
    """What changed, in words; for the environment, the variables that changed only."""
    if isinstance(avant, dict):
        cles = sorted(k for k in avant.keys() | apres.keys() if avant.get(k) != apres.get(k))
        return ", ".join(f"{k} {avant.get(k)!r} before, {apres.get(k)!r} after" for k in cles)
    return f"{avant!r} before, {apres!r} after"


@pytest.fixture(autouse=True)
def garde_etat(request):
    """Fails the test that leaves the process changed. Set up after the fixtures of wider
    scope and before the test's other function fixtures, and torn down after those, so
    that what monkeypatch undoes counts as undone. Host arrays: no more may be alive at
    the end than as the test's call started, its fixtures made."""
    avant = etat_processus()
    yield
    apres = etat_processus()
    changes = [f"{quoi}: {difference(avant[quoi], apres[quoi])}"
               for quoi in avant if apres[quoi] != avant[quoi]]
    appel = request.node.stash.get(AVANT_L_APPEL, None)
    if appel is not None and not appel[1]:
        tableaux_fin = tableaux_vivants(au_plus=appel[0])
        if tableaux_fin > appel[0]:
            changes.append(f"the host's result arrays alive: {tableaux_fin} after the test, "
                           f"{appel[0]} as its call started")
    if changes:
        pytest.fail("the test left the process changed (the next test would find it so):\n  "
                    + "\n  ".join(changes), pytrace=False)


# Fixtures of wider scope are made and undone between the snapshots of the tests: what
# they leave shows only at the end of the session, which then fails.
ETAT_DE_DEPART = {}


def pytest_sessionstart(session):
    ETAT_DE_DEPART.update(etat_processus())


def pytest_sessionfinish(session, exitstatus):
    changes = [f"{quoi}: {difference(ETAT_DE_DEPART[quoi], valeur)}"
               for quoi, valeur in etat_processus().items() if valeur != ETAT_DE_DEPART[quoi]]
    if changes:
        session.config.get_terminal_writer().line(
            "the session left the process changed (a fixture of module or session scope):\n  "
            + "\n  ".join(changes), red=True)
        session.exitstatus = pytest.ExitCode.TESTS_FAILED
