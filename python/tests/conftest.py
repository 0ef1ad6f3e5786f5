import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import cascade  # noqa: E402


def _graines_prises_en_charge():
    """Whether the plug-ins read CASCADE_GRAINE: a malformed value must be refused."""
    try:
        cascade.simuler_cascade(1, 1, 0.5, 0.5, 3, [0.5, 0, 1], 1, 0, graine="pas un nombre")
    except cascade.CascadeError:
        return True
    return False


GRAINES = _graines_prises_en_charge()
RAISON_GRAINES = "the plug-ins do not read CASCADE_GRAINE yet: seeded results vary with the clock"


@pytest.fixture
def avec_graines():
    if not GRAINES:
        pytest.skip(RAISON_GRAINES)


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
