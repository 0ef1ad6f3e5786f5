"""No writer replaces what it did not write: each writer of a file or a store, from
Python and from the command line, on a folder, a file and a link that are not ours and
on a store of ours a user added a file to; the old output stays whole when a writing
fails or is interrupted, and no temporary name stays; a missing chunk reads as NaN."""
import hashlib
import os
import resource
import signal
import subprocess
import sys
from pathlib import Path

import netCDF4
import numpy as np
import pytest

import cascade
from cascade import ecriture_sure, fichiers
from conftest import environnement_python
from test_cli import SIMULER

SIMULATION = dict(x_max=1, y_max=0.5, r_min=0.05, dx=1 / 32, type_loi=1,
                  parametres_loi=[0, 0.1, 1], motif=2)


@pytest.fixture(scope="module")
def simulation():
    return cascade.Simulation.simuler(**SIMULATION, graine=5)


def empreinte(chemin):
    """Every path under chemin (or chemin itself) with its kind and bytes."""
    chemin = os.fspath(chemin)
    if os.path.islink(chemin):
        return ("lien", os.readlink(chemin))
    if os.path.isfile(chemin):
        with open(chemin, "rb") as f:
            return ("fichier", hashlib.sha256(f.read()).hexdigest())
    return ("dossier", sorted((os.path.relpath(os.path.join(r, n), chemin),
                               empreinte(os.path.join(r, n)))
                              for r, ds, ns in os.walk(chemin) for n in ds + ns))


def ecrivains(s):
    """Each writer of a field's file or store, as f(path)."""
    stats = {"nombre": 2, "moyenne": s.Qr, "variance": s.Qr, "moment_2": s.Qr}
    provenance = fichiers.attributs_provenance("simuler_cascade", [1, 0.5, 0.05, 1 / 32], 5)
    return {
        "ecrire_netcdf": lambda c: fichiers.ecrire_netcdf(c, s.Qr, s.x, s.y, provenance),
        "ecrire_zarr": lambda c: fichiers.ecrire_zarr(c, s.Qr, s.x, s.y, provenance, morceau=8),
        "ecrire_statistiques_netcdf": lambda c: fichiers.ecrire_statistiques_netcdf(
            c, stats, [5, 6], s.x, s.y, provenance),
        "ecrire_statistiques_zarr": lambda c: fichiers.ecrire_statistiques_zarr(
            c, stats, [5, 6], s.x, s.y, provenance),
        "Simulation.ecrire_netcdf": s.ecrire_netcdf,
        "Simulation.ecrire_zarr": s.ecrire_zarr,
        "Simulation.ecrire_png": s.ecrire_png,
    }


def cibles_etrangeres(d):
    """Paths that hold something of the user's: a folder of documents, a text file, a
    link to a file, and a store of ours to which the user added a file."""
    (d / "mes_donnees").mkdir()
    (d / "mes_donnees" / "these.tex").write_text("\\chapter{}")
    (d / "mes_donnees" / "sous").mkdir()
    (d / "notes.txt").write_text("a garder")
    (d / "lien").symlink_to(d / "notes.txt")
    return {"dossier": d / "mes_donnees", "fichier": d / "notes.txt", "lien": d / "lien"}


def test_aucun_ecrivain_ne_remplace_ce_qui_n_est_pas_a_lui(tmp_path, simulation):
    cibles = cibles_etrangeres(tmp_path)
    store = tmp_path / "store.zarr"
    simulation.ecrire_zarr(store)
    (store / "keep.txt").write_text("ajoute par l'utilisateur")
    cibles["store augmente"] = store
    for nom, ecrire in ecrivains(simulation).items():
        for sorte, cible in cibles.items():
            avant = empreinte(cible)
            with pytest.raises(ecriture_sure.CibleRefusee) as refus:
                ecrire(cible)
            message = str(refus.value)
            assert message.startswith(f"{cible} ") and message.endswith(
                ": il ne sera pas remplace !") and "%" not in message, (nom, sorte, message)
            assert empreinte(cible) == avant, (nom, sorte)
    assert not [p for p in os.listdir(tmp_path) if ".partiel-" in p]


def test_chaque_ecrivain_remplace_sa_propre_sortie_et_ecrit_a_cote(tmp_path, simulation):
    """A second writing replaces the first; no temporary name is left; a store is
    marked as ours from its creation and sealed with the list of its files."""
    for nom, ecrire in ecrivains(simulation).items():
        chemin = tmp_path / nom.replace(".", "_")
        ecrire(chemin)
        premier = empreinte(chemin)
        ecrire(chemin)
        assert empreinte(chemin)[0] == premier[0], nom
    assert not [p for p in os.listdir(tmp_path) if p.startswith(".")]
    marque = ecriture_sure.lire_marque(tmp_path / "ecrire_zarr")
    assert marque["complet"] and marque["ecrivain"] == fichiers.ECRIVAIN_ZARR
    assert ".zmetadata" in marque["fichiers"] and "Qr/0.0" in marque["fichiers"]

    vus = []
    import zarr
    consolider = zarr.consolidate_metadata

    def espion(store):
        vus.append(ecriture_sure.lire_marque(store.path))
        return consolider(store)
    zarr.consolidate_metadata = espion
    try:
        simulation.ecrire_zarr(tmp_path / "espion.zarr")
    finally:
        zarr.consolidate_metadata = consolider
    assert vus == [{"ecrivain": fichiers.ECRIVAIN_ZARR, "complet": False}]


@pytest.mark.parametrize("format", ["nc", "zarr"])
def test_une_ecriture_interrompue_laisse_l_ancienne_sortie(tmp_path, monkeypatch, simulation,
                                                            format):
    chemin = tmp_path / f"s.{format}"
    ecrire = simulation.ecrire_netcdf if format == "nc" else simulation.ecrire_zarr
    ecrire(chemin)
    avant = empreinte(chemin)

    def blocs(ny, nx):
        yield slice(0, 1)
        raise KeyboardInterrupt
    monkeypatch.setattr(fichiers, "_blocs_de_lignes", blocs)
    if format == "zarr":
        import zarr
        monkeypatch.setattr(zarr, "consolidate_metadata",
                            lambda store: (_ for _ in ()).throw(KeyboardInterrupt()))
    with pytest.raises(KeyboardInterrupt):
        ecrire(chemin)
    assert empreinte(chemin) == avant
    assert os.listdir(tmp_path) == [chemin.name]


def test_les_restes_d_un_ecrivain_tue_sont_retires(tmp_path, simulation):
    """A writer killed outright leaves its hidden temporary name; the next writing of
    the same target on this host removes it, not those of a writer still running."""
    script = ("import os, signal, cascade\n"
              "from cascade import fichiers\n"
              "s = cascade.Simulation.simuler(1, 0.5, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, graine=5)\n"
              "import zarr\n"
              "zarr.consolidate_metadata = lambda store: os.kill(os.getpid(), signal.SIGKILL)\n"
              "s.ecrire_zarr('s.zarr')\n")
    fini = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=environnement_python(),
                          capture_output=True, text=True, timeout=120)
    assert fini.returncode == -signal.SIGKILL, fini.stderr
    restes = [p for p in os.listdir(tmp_path) if p.startswith(".s.zarr.partiel-")]
    assert len(restes) == 1 and not (tmp_path / "s.zarr").exists()
    vivant = ecriture_sure.nom_temporaire(tmp_path / "s.zarr")   # this process's
    vivant.mkdir()
    simulation.ecrire_zarr(tmp_path / "s.zarr")
    assert sorted(os.listdir(tmp_path)) == sorted(["s.zarr", vivant.name])


def test_dossier_absent(tmp_path, simulation):
    for nom, ecrire in ecrivains(simulation).items():
        with pytest.raises(FileNotFoundError, match="le dossier .*absent n'existe pas !"):
            ecrire(tmp_path / "absent" / "f")
    assert os.listdir(tmp_path) == []


def test_un_morceau_manquant_se_lit_nan(tmp_path, simulation):
    import xarray
    import zarr
    chemin = simulation.ecrire_zarr(tmp_path / "s.zarr", morceau=8)
    stats = fichiers.ecrire_statistiques_zarr(
        tmp_path / "t.zarr", {"nombre": 2, "moyenne": simulation.Qr, "variance": simulation.Qr},
        [5, 6], simulation.x, simulation.y,
        fichiers.attributs_provenance("simuler_cascade", [1, 0.5, 0.05, 1 / 32], None))
    os.remove(chemin / "Qr" / "0.1")
    os.remove(stats / "graine" / "0")
    Qr = zarr.open_group(str(chemin), mode="r")["Qr"][:]
    assert np.isnan(Qr[:8, 8:16]).all() and not np.isnan(Qr[8:]).any()
    assert (Qr[8:] == simulation.Qr[8:]).all()
    assert np.isnan(xarray.open_zarr(chemin)["Qr"].values[:8, 8:16]).all()
    assert zarr.open_group(str(stats), mode="r")["graine"][:].tolist() == [-1, -1]
    # Such a store is no longer a complete output of ours: it is refused, not replaced.
    with pytest.raises(ecriture_sure.CibleRefusee):
        simulation.ecrire_zarr(chemin)


def lancer(*arguments, cwd, limite=None):
    """python3 -m cascade, with a limit on the size of each file it writes (a disk that
    fills up), warnings as errors."""
    def limiter():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limite, limite))
    return subprocess.run([sys.executable, "-W", "error", "-m", "cascade", *arguments,
                           "--sans-progression"], cwd=cwd, env=environnement_python(),
                          capture_output=True, text=True, timeout=300,
                          preexec_fn=None if limite is None else limiter)


# A 257 x 257 field: .npy of 528 520 bytes, draws of about 317 000 bytes.
GRANDE = ["simuler", "--x-max", "1", "--y-max", "1", "--r-min", "0.01", "--dx", "0.00390625",
          "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif", "2"]


@pytest.mark.parametrize("options, limite", [
    (["--netcdf"], 530_000),        # the .npy files fit, the NetCDF file does not
    (["--png", "--zarr"], 300_000),   # the first file that does not fit: the field's .npy
    (["--statistiques", "--nombre", "2", "--zarr"], 300_000),
], ids=["netcdf", "npy", "statistiques"])
def test_disque_plein_une_ligne_et_rien_qui_semble_complet(tmp_path, options, limite):
    fini = lancer(*GRANDE, "--graine", "3", "--sortie", "s", *options, cwd=tmp_path,
                  limite=limite)
    lignes = fini.stderr.splitlines()
    assert fini.returncode == 1 and len(lignes) == 1, fini.stderr
    assert lignes[0].startswith("erreur : impossible d'ecrire s/") and "(disque plein ?)" in lignes[0]
    restes = os.listdir(tmp_path / "s")
    assert not [p for p in restes if p.endswith((".nc", ".zarr", ".npz")) or p.startswith(".")]
    for p in restes:   # whatever was written is whole
        np.load(tmp_path / "s" / p)


def test_store_sur_un_disque_plein(tmp_path, monkeypatch, simulation):
    import errno
    import zarr
    chemin = simulation.ecrire_zarr(tmp_path / "s.zarr", morceau=8)
    avant = empreinte(chemin)
    ecrire_morceau = zarr.storage.DirectoryStore.__setitem__

    def plein(store, cle, valeur):
        if cle.startswith("Qr/") and cle != "Qr/.zarray":
            raise OSError(errno.ENOSPC, "No space left on device", os.path.join(store.path, cle))
        ecrire_morceau(store, cle, valeur)
    monkeypatch.setattr(zarr.storage.DirectoryStore, "__setitem__", plein)
    with pytest.raises(OSError, match=r"^\[Errno 28\] impossible d'ecrire .*s\.zarr : No space "
                                      r"left on device \(disque plein \?\)$"):
        simulation.ecrire_zarr(chemin, morceau=8)
    assert empreinte(chemin) == avant and os.listdir(tmp_path) == ["s.zarr"]


def test_ligne_de_commande_refuse_ce_qui_n_est_pas_a_elle(tmp_path):
    (tmp_path / "s").mkdir()
    (tmp_path / "s" / "simulation_3.zarr").mkdir()
    (tmp_path / "s" / "simulation_3.zarr" / "these.tex").write_text("x")
    (tmp_path / "s" / "simulation_3.nc").write_text("mes notes")
    (tmp_path / "s" / "simulation_statistiques.npz").write_text("mes notes")
    avant = empreinte(tmp_path / "s")
    for options, cible in ((["--zarr"], "simulation_3.zarr"), (["--netcdf"], "simulation_3.nc"),
                           (["--statistiques", "--zarr"], "simulation_statistiques.npz")):
        fini = lancer(*SIMULER, "--graine", "3", "--sortie", "s", *options, cwd=tmp_path)
        assert fini.returncode == 1, fini.stderr
        assert fini.stderr == (f"erreur : s/{cible} existe et n'a pas ete ecrit par cascade"
                               if not cible.endswith(".zarr") else
                               f"erreur : s/{cible} existe et n'est pas un store ecrit par "
                               "cascade (ou contient d'autres fichiers)") + \
            " : il ne sera pas remplace !\n"
    # The .npy files of the realisation are written, nothing of the user's changed.
    apres = dict(empreinte(tmp_path / "s")[1])
    for nom, valeur in avant[1]:
        assert apres[nom] == valeur, nom
    # A re-run over its own outputs replaces them.
    for _ in range(2):
        fini = lancer(*SIMULER, "--graine", "4", "--sortie", "s", "--netcdf", "--zarr",
                      cwd=tmp_path)
        assert fini.returncode == 0, fini.stderr


class _Course:
    """os for ecriture_sure, where something takes the target path between the last
    check and the rename of the first folder written (two runs into one path)."""

    def __init__(self, arrivee):
        self.arrivee, self.faite = arrivee, False

    def __getattr__(self, nom):
        return getattr(os, nom)

    def replace(self, source, cible):
        if not self.faite and os.path.isdir(source):
            self.faite = True
            self.arrivee(cible)
        return os.replace(source, cible)


def test_course_de_deux_ecritures_dans_un_store(tmp_path, monkeypatch, simulation):
    chemin = tmp_path / "s.zarr"
    autre = cascade.Simulation.simuler(**SIMULATION, graine=6)
    # Another run's store arrives first: this one replaces it, as a later run would.
    monkeypatch.setattr(ecriture_sure, "os", _Course(autre.ecrire_zarr))
    simulation.ecrire_zarr(chemin)
    import zarr
    assert zarr.open_group(str(chemin), mode="r").attrs["seed"] == 5
    assert fichiers.est_un_store_a_nous(chemin) and os.listdir(tmp_path) == ["s.zarr"]
    # A folder of the user's arrives first: refused with our line, and left whole.
    def dossier_de_l_utilisateur(cible):
        os.mkdir(cible)
        (Path(cible) / "these.tex").write_text("x")
    cible = tmp_path / "t.zarr"
    monkeypatch.setattr(ecriture_sure, "os", _Course(dossier_de_l_utilisateur))
    with pytest.raises(ecriture_sure.CibleRefusee, match="t.zarr existe .*il ne sera pas remplace !"):
        simulation.ecrire_zarr(cible)
    assert os.listdir(cible) == ["these.tex"] and sorted(os.listdir(tmp_path)) == ["s.zarr", "t.zarr"]


# Each file the command line writes, with the options that write it.
SORTIES_DE_LA_LIGNE_DE_COMMANDE = [
    (["--netcdf"], "simulation_3.nc"), (["--zarr"], "simulation_3.zarr"),
    (["--png"], "simulation_3.png"), ([], "simulation_3_Qr.npy"),
    (["--statistiques", "--nombre", "2"], "simulation_statistiques.npz"),
    (["--statistiques", "--nombre", "2", "--netcdf"], "simulation_statistiques.nc"),
    (["--statistiques", "--nombre", "2", "--zarr"], "simulation_statistiques.zarr"),
]


@pytest.mark.parametrize("sorte", ["dossier", "fichier"])
def test_chaque_sortie_de_la_ligne_de_commande_et_de_geant_refuse_l_etranger(tmp_path, sorte,
                                                                            capsys):
    # A folder or a file of the user's at the path of each file of the command line and
    # of geant's store: one line, status 1, the user's bytes untouched.
    from cascade import __main__ as cli

    def poser(cible):
        if sorte == "dossier":
            cible.mkdir()
            (cible / "these.tex").write_text("x")
        else:
            cible.write_text("mes notes")
    for options, nom in SORTIES_DE_LA_LIGNE_DE_COMMANDE:
        ecriture_sure.supprimer(tmp_path / "s")
        (tmp_path / "s").mkdir()
        cible = tmp_path / "s" / nom
        poser(cible)
        avant = empreinte(tmp_path / "s")
        statut = cli.main([*SIMULER, "--graine", "3", "--sortie", str(tmp_path / "s"), *options,
                           "--sans-progression"])
        erreur = capsys.readouterr().err
        assert statut == 1 and erreur.startswith(f"erreur : {cible} ") and erreur.endswith(
            " : il ne sera pas remplace !\n") and erreur.count("\n") == 1, (nom, erreur)
        apres = dict(empreinte(tmp_path / "s")[1])
        assert all(apres[n] == v for n, v in avant[1]), nom
        assert not [p for p in apres if p.startswith(".")], nom
    cible = tmp_path / "g.zarr"
    poser(cible)
    avant = empreinte(cible)
    for remplacer in ([], ["--remplacer"]):
        statut = cli.main(["geant", *SIMULER[1:], "--graine", "3", "--sortie", str(cible),
                           "--sans-progression", *remplacer])
        erreur = capsys.readouterr().err.splitlines()
        assert statut == 1 and erreur[-1] == (f"erreur : geant: {cible} existe et n'est pas un "
                                              "champ geant : il ne sera pas remplace !"), erreur
        assert empreinte(cible) == avant and sorted(os.listdir(tmp_path)) == ["g.zarr", "s"]
