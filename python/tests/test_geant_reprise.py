"""A giant run stopped at any moment leaves the old store whole or one the same command
resumes, never a store that reads as a complete field: SIGINT, SIGTERM and SIGKILL at
several points of real runs of the command line on a local cluster, then resumes whose
store is byte for byte that of an uninterrupted call; and in this process, an
interruption at each step of the completion."""
import json
import os
import signal
import subprocess
import sys
import time
import warnings
from pathlib import Path

import pytest

import cascade
from cascade import geant as G
from cascade import stockage_geant as S
from conftest import environnement_python

# 2049 x 2049 nodes, law 1 (its pairs' pass too), 1089 tiles, 53 blocks of the stream:
# a run of a few seconds on two local workers, long enough to be stopped in each pass.
ENTREES = (4.0, 4.0, 1 / 256, 1 / 512, 1, [0, 0.1, 1], 2, 0)
TUILE, PAR_TACHE, GRAINE = 64, 20000, 7
COMMANDE = ["geant", "--x-max", "4", "--y-max", "4", "--r-min", "0.00390625",
            "--dx", "0.001953125", "--loi", "1", "--parametres-loi", "0", "0.1", "1",
            "--motif", "2", "--graine", str(GRAINE), "--tuile", str(TUILE),
            "--candidats-par-tache", str(PAR_TACHE), "--dask", "local:2", "--sortie", "g.zarr",
            "--sans-progression"]
# What a run and its resume may write differently: the date and the command line.
ATTRIBUTS_DU_MOMENT = {"date_created", "history", "geant_empreinte"}


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    """The store of an uninterrupted call, in this process."""
    chemin = tmp_path_factory.mktemp("reference") / "g.zarr"
    G.geant(chemin, *ENTREES, graine=GRAINE, tuile=TUILE, candidats_par_tache=PAR_TACHE)
    return chemin


def contenu(chemin):
    """Every file of a store by its relative path, the root attributes but those of the
    moment, and .zmetadata left out (it repeats the attributes)."""
    fichiers = {}
    for f in sorted(Path(chemin).rglob("*")):
        relatif = str(f.relative_to(chemin))
        if f.is_file() and relatif not in (".zattrs", ".zmetadata"):
            fichiers[relatif] = f.read_bytes()
    attributs = json.loads((Path(chemin) / ".zattrs").read_text())
    return fichiers, {k: v for k, v in attributs.items() if k not in ATTRIBUTS_DU_MOMENT}


def lancer(dossier):
    return subprocess.Popen(
        [sys.executable, "-W", "error", "-W", "ignore::DeprecationWarning", "-m", "cascade",
         *COMMANDE], cwd=dossier, env=environnement_python(), stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True, start_new_session=True)


def arreter(dossier, point, signal_envoye):
    """Runs the command and sends signal_envoye to its whole process group (the driver
    and its workers, as a terminal or a batch system does) once point is reached:
    "routage" (a block's scratch file written) or a number of tiles done."""
    partiel = dossier / "g.zarr.partiel"
    processus = lancer(dossier)
    try:
        while processus.poll() is None:
            if point == "routage":
                atteint = any(partiel.glob("routage-*/bloc_*"))
            else:
                faites = partiel / "faites"
                atteint = faites.is_dir() and len(os.listdir(faites)) >= point
            if atteint:
                os.killpg(processus.pid, signal_envoye)
                break
            time.sleep(0.002)
        sortie, erreurs = processus.communicate(timeout=120)
    finally:
        if processus.poll() is None:
            os.killpg(processus.pid, signal.SIGKILL)
            processus.wait()
    assert atteint, f"the run ended before {point}: {erreurs}"
    return processus.returncode, erreurs


def verifier_reprenable(dossier):
    """What an interrupted run leaves: no store at the path, and a store being made that
    every reader refuses and in which a plain xarray finds no field."""
    import xarray
    partiel = dossier / "g.zarr.partiel"
    assert not (dossier / "g.zarr").exists() and partiel.is_dir()
    for chemin in (partiel, dossier / "g.zarr"):
        with pytest.raises(cascade.CascadeError, match="incomplet|n'est pas un champ geant"):
            G.ouvrir(chemin)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)   # no consolidated metadata yet
        assert "Qr" not in xarray.open_zarr(partiel, consolidated=False).variables
    return len(os.listdir(partiel / "faites")) if (partiel / "faites").is_dir() else 0


def reprendre_et_comparer(dossier, reference):
    fini = lancer(dossier)
    sortie, erreurs = fini.communicate(timeout=300)
    assert fini.returncode == 0, erreurs
    assert sorted(p.name for p in dossier.iterdir()) == ["g.zarr"]
    assert contenu(dossier / "g.zarr") == contenu(reference)
    g = G.ouvrir(dossier / "g.zarr")
    assert g.verifier(G.tuiles_a_verifier(g, 3, 1)) == []


@pytest.mark.parametrize("signal_envoye", [signal.SIGINT, signal.SIGTERM])
def test_interrompu_proprement_puis_repris(tmp_path, reference, signal_envoye):
    # Stopped while routing, then twice among the tiles: each time one line, status 130,
    # no scratch folder left; the tiles done stay done; the last run finishes the store.
    faites = []
    for point in ("routage", 40, 700):
        statut, erreurs = arreter(tmp_path, point, signal_envoye)
        assert statut == 130, erreurs
        # The size line, then the one line of the interruption: no worker's note of a
        # task cut short, no traceback.
        assert [l for l in erreurs.splitlines() if not l.startswith("geant: ")] == \
            ["erreur : interrompu : relancez la meme commande pour reprendre"], erreurs
        assert not list((tmp_path / "g.zarr.partiel").glob("routage-*"))
        faites.append(verifier_reprenable(tmp_path))
    assert faites[0] < 40 <= faites[1] < 700 <= faites[2]
    reprendre_et_comparer(tmp_path, reference)


def test_tue_puis_repris(tmp_path, reference):
    # SIGKILL of the whole group while routing, among the tiles, near the end: the scratch
    # folder and zarr's half-written files stay, and the resume removes them.
    for point in ("routage", 10, 1000):
        statut, _ = arreter(tmp_path, point, signal.SIGKILL)
        assert statut == -signal.SIGKILL
        verifier_reprenable(tmp_path)
    reprendre_et_comparer(tmp_path, reference)


class Coupure(BaseException):
    pass


@pytest.mark.parametrize("etape", ["tuiles", "consolider", "renommer_qr", "mettre_en_place",
                                   "echanger"])
def test_interrompu_en_achevant(tmp_path, monkeypatch, etape):
    # Among the tiles, then the completion's steps, each cut short in turn, with an old
    # store of other inputs at the path: it stays complete and readable until the swap,
    # and the same call again finishes the new one. Small field, in this process.
    e = (1.0, 1.0, 0.02, 1 / 128, 2, [0.5, 0, 1], 2, 0)
    chemin = tmp_path / "g.zarr"
    ancien = G.geant(chemin, *e, graine=1, tuile=40)
    entier = G.geant(tmp_path / "entier.zarr", *e, graine=2, tuile=40)
    cibles = {"tuiles": ("cascade.geant._tache_tuile", lambda *a: a[2] == 7),
              "consolider": ("zarr.consolidate_metadata", None),
              "renommer_qr": ("os.rename", lambda a, b: Path(a).name == S.QR_PARTIEL),
              "mettre_en_place": ("os.rename", lambda a, b: Path(a).name.endswith(".partiel")),
              "echanger": ("cascade.stockage_geant.echanger", None)}
    nom, quand = cibles[etape]
    module, fonction = nom.rsplit(".", 1)
    import importlib
    objet = importlib.import_module(module)
    vraie = getattr(objet, fonction)

    def coupee(*arguments, **options):
        if quand is None or quand(*arguments):
            raise Coupure()
        return vraie(*arguments, **options)
    monkeypatch.setattr(objet, fonction, coupee)
    if etape == "mettre_en_place":   # the swap in two renames, as where the system has none
        monkeypatch.setattr(S, "echanger", lambda a, b: False)
    with pytest.raises(Coupure):
        G.geant(chemin, *e, graine=2, tuile=40, remplacer=True)
    monkeypatch.setattr(objet, fonction, vraie)
    if etape == "mettre_en_place":
        # Killed between the two renames: the old store is whole under <path>.ancien.
        assert G.ouvrir(tmp_path / "g.zarr.ancien").graine == 1
    else:
        assert G.ouvrir(chemin).groupe["Qr"][:].tobytes() == ancien.groupe["Qr"][:].tobytes()
    g = G.geant(chemin, *e, graine=2, tuile=40, remplacer=True)
    assert contenu(chemin) == contenu(entier.chemin) and g.graine == 2
    assert sorted(p.name for p in tmp_path.iterdir()) == ["entier.zarr", "g.zarr"]


def test_deux_calculs_dans_le_meme_store(tmp_path):
    # The second run into a path that a first is making is refused in one line.
    premier = lancer(tmp_path)
    try:
        while not (tmp_path / "g.zarr.partiel" / "faites").is_dir():
            assert premier.poll() is None, premier.communicate()[1]
            time.sleep(0.002)
        seul = [a for a in COMMANDE if a not in ("--dask", "local:2")]   # no cluster to start
        second = subprocess.run([sys.executable, "-m", "cascade", *seul], cwd=tmp_path,
                                env=environnement_python(), capture_output=True, text=True,
                                timeout=120)
        assert second.returncode == 1
        assert second.stderr.splitlines()[-1].startswith(
            "erreur : geant: un autre calcul ecrit deja ce champ")
        assert len([l for l in second.stderr.splitlines() if l.startswith("erreur")]) == 1
    finally:
        premier.communicate(timeout=300)
    assert premier.returncode == 0
    G.ouvrir(tmp_path / "g.zarr")


def test_tache_d_un_calcul_remplace_n_ecrit_rien(tmp_path):
    # A tile task of a stopped run, still run by a cluster after its store was replaced
    # by one of other inputs, writes nothing into it.
    e = (1.0, 1.0, 0.05, 1 / 64, 2, [0.5, 0, 1], 2, 0)
    vus = [0]

    def couper():
        vus[0] += 1
        if vus[0] == 3:
            raise Coupure()
    with pytest.raises(Coupure):
        G.geant(tmp_path / "g.zarr", *e, graine=1, tuile=16, progression=couper)
    partiel = tmp_path / "g.zarr.partiel"
    plan = G.plan(*e, tuile=16)
    autre = G._identite(G._entrees(*e, None), 2, plan, False)
    t = plan.n_tuiles - 1
    with pytest.raises(cascade.CascadeError, match="n'est plus le champ de cette tache"):
        G._tache_tuile(G._entrees(*e, None), plan, t, [], str(partiel), autre)
    assert not (partiel / "faites" / str(t)).exists()
    assert not (partiel / S.QR_PARTIEL / f"{t // plan.tuiles_x}.{t % plan.tuiles_x}").exists()


def test_ouvriers_relances_sans_signaux_ni_journal_de_dask(tmp_path):
    # The workers Dask starts again in place of others ignore SIGINT and SIGTERM, as the
    # first ones: the driver alone takes them.
    from distributed import Client

    def reglages():
        return signal.getsignal(signal.SIGINT), signal.getsignal(signal.SIGTERM)
    with G.grappe_locale(1, taches_par_worker=1) as grappe, Client(grappe) as client:
        client.restart()
        assert list(client.run(reglages).values()) == [(signal.SIG_IGN, signal.SIG_IGN)]
    # The folder a killed run's worker left is purged without Dask's INFO lines.
    espace = tmp_path / "dask" / "dask-worker-space"
    (espace / "worker-tue").mkdir(parents=True)
    (espace / "worker-tue.dirlock").touch()
    env = {**environnement_python(), "DASK_TEMPORARY_DIRECTORY": str(tmp_path / "dask")}
    petite = ["geant", "--x-max", "1", "--y-max", "1", "--r-min", "0.02", "--dx", "0.0078125",
              "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif", "2", "--graine", "3",
              "--dask", "local:1", "--sortie", "g.zarr", "--sans-progression"]
    c = subprocess.run([sys.executable, "-m", "cascade", *petite], cwd=tmp_path, env=env,
                       capture_output=True, text=True, timeout=300)
    assert c.returncode == 0 and not (espace / "worker-tue").exists(), c.stderr
    assert [l for l in c.stderr.splitlines() if not l.startswith("geant: ")] == [], c.stderr

