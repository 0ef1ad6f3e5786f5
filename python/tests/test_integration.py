"""integrer_champ from Python: the plug-in against the closed form of a mode, H then -H,
simuler's H= and the command line's --H and integrer command against the plug-in byte
for byte, and a bad H refused before anything is simulated or written."""
import subprocess
import sys

import numpy as np
import pytest

import cascade
from conftest import environnement_python
from test_cli import SIMULER


def test_mode_et_ordre_oppose():
    n = 32
    j, i = np.meshgrid(np.arange(n), np.arange(n))
    onde = 1 + np.cos(2 * np.pi * (2 * i + 3 * j) / n)
    I = cascade.integrer_champ(onde, 0.5, 1 / n, 1)
    assert np.max(np.abs(I - (1 + (onde - 1) * np.sqrt(13) ** -0.5))) < 1e-12
    champ = np.random.default_rng(3).uniform(-1, 1, (21, 34))
    for periodique in (0, 1):
        retour = cascade.integrer_champ(cascade.integrer_champ(champ, -0.7, 2, periodique), 0.7, 2,
                                        periodique)
        assert np.max(np.abs(retour - champ)) < 1e-12


def test_simuler_avec_H():
    entrees = (1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2)
    s = cascade.simuler(*entrees, graine=4, H=0.3)
    brut = cascade.simuler(*entrees, graine=4)
    assert s.Qr.tobytes() == cascade.integrer_champ(brut.Qr, 0.3, 1 / 32).tobytes()
    assert s.tirages.tobytes() == brut.tirages.tobytes()
    with pytest.raises(cascade.CascadeError, match=r"^integrer_champ: H doit etre dans \]-1, 1\[ !$"):
        cascade.simuler(*entrees, graine=4, H=1.5)


def lancer(*arguments, cwd):
    return subprocess.run([sys.executable, "-W", "error", "-m", "cascade", *arguments], cwd=cwd,
                          env=environnement_python(), capture_output=True, text=True, timeout=300)


def test_ligne_de_commande(tmp_path):
    r = lancer(*SIMULER, "--graine", "6", "--H", "-0.4", "--sortie", "s", cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    Qr = np.load(tmp_path / "s" / "simulation_6_Qr.npy")
    dx = float(SIMULER[SIMULER.index("--dx") + 1])
    brut, _, _ = cascade.simuler_cascade(*[float(SIMULER[SIMULER.index(o) + 1]) for o in
                                           ("--x-max", "--y-max", "--r-min", "--dx", "--loi")],
                                         [float(v) for v in SIMULER[SIMULER.index("--parametres-loi") + 1:
                                                                    SIMULER.index("--parametres-loi") + 4]],
                                         float(SIMULER[SIMULER.index("--motif") + 1]),
                                         float(SIMULER[SIMULER.index("--angle") + 1]), graine=6)
    assert Qr.tobytes() == cascade.integrer_champ(brut, -0.4, dx).tobytes()

    r = lancer("integrer", "--champ", "s/simulation_6_Qr.npy", "--H", "0.4", "--dx", str(dx),
               "--sortie", "retour.npy", cwd=tmp_path)
    assert r.returncode == 0 and r.stdout.strip().endswith("retour.npy"), r.stderr
    assert np.load(tmp_path / "retour.npy").tobytes() == cascade.integrer_champ(Qr, 0.4, dx).tobytes()
    assert np.max(np.abs(np.load(tmp_path / "retour.npy") - brut)) < 1e-12 * np.max(brut)

    for arguments in ([*SIMULER, "--graine", "6", "--H", "1", "--sortie", "refus"],
                      ["integrer", "--champ", "retour.npy", "--H", "-1", "--sortie", "refus/I.npy"]):
        r = lancer(*arguments, cwd=tmp_path)
        assert (r.returncode, r.stderr) == (1, "erreur : integrer_champ: H doit etre dans ]-1, 1[ !\n")
        assert not (tmp_path / "refus").exists()
