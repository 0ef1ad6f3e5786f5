"""The workers of our local Dask clusters (the command line's --dask local:N, geant's,
desagreger's): they ignore the terminal's SIGINT, which reaches the whole process group,
and leave the report of a failed task to the driver."""
import os
import signal
import subprocess
import sys
import time

import pytest

from conftest import environnement_python

pytest.importorskip("distributed")

SCRIPT = """
import sys, time
from distributed import Client
from cascade import ensemble

def echoue():
    raise FileNotFoundError("bloc absent")

def longue(chemin):
    open(chemin, "w").close()
    time.sleep(60)

if __name__ == "__main__":
    grappe = ensemble.grappe_locale(2)
    client = Client(grappe)
    try:
        try:
            client.submit(echoue).result()
        except FileNotFoundError as e:
            print("recu", e, flush=True)
        client.submit(longue, sys.argv[1], pure=False).result()
    except KeyboardInterrupt:
        print("interrompu", flush=True)
    finally:
        client.close()
        grappe.close()
"""


def test_interruption_et_tache_echouee(tmp_path):
    (tmp_path / "grappe.py").write_text(SCRIPT)
    marque = tmp_path / "en_cours"
    p = subprocess.Popen([sys.executable, "grappe.py", str(marque)], cwd=tmp_path,
                         env=environnement_python(), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        limite = time.monotonic() + 120
        while not marque.exists() and p.poll() is None and time.monotonic() < limite:
            time.sleep(0.01)
        assert marque.exists(), p.communicate()
        os.killpg(p.pid, signal.SIGINT)   # as a terminal's Ctrl-C: the workers too
        sortie, erreurs = p.communicate(timeout=120)
    finally:
        if p.poll() is None:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    # The failed task reached the driver as its exception, the interruption the driver
    # alone; the workers printed nothing of either.
    assert sortie == "recu bloc absent\ninterrompu\n", erreurs
    assert "Traceback" not in erreurs and "Compute Failed" not in erreurs, erreurs
    assert "KeyboardInterrupt" not in erreurs and "bloc absent" not in erreurs, erreurs
