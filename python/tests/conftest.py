import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import cascade  # noqa: E402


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
