"""The giant store's checks and options: every reader refuses a store with a missing or
edited chunk or attribute; a store without its draws; the tiles' sides; the size
stated and refused before anything is written; the progress total; the dry run's
folder; stores of an earlier version."""
import json
import shutil
import subprocess
import sys

import pytest
import zarr

import cascade
from cascade import geant as G
from cascade._plugins import silence
from conftest import environnement_python

E = (1.0, 1.0, 0.02, 1 / 128, 1, [0, 0.1, 1], 2, 0)   # 129 x 129 nodes
TUILE = 40                                             # 4 x 4 tiles
T = 5                                                  # tile column 1, row 1: nodes 40..79
CADRE = [0.35, 0.35, 0.1, 0.1]                         # a frame over tile 5 only


@pytest.fixture(scope="module")
def store(tmp_path_factory):
    chemin = tmp_path_factory.mktemp("store") / "g.zarr"
    G.geant(chemin, *E, graine=3, tuile=TUILE)
    return chemin


def lancer(*arguments, cwd):
    return subprocess.run([sys.executable, "-m", "cascade", *arguments], cwd=cwd,
                          env=environnement_python(), capture_output=True, text=True,
                          timeout=300)


def editer_attributs(chemin, changer, fichiers=(".zattrs", ".zmetadata")):
    for nom in fichiers:
        f = chemin / nom
        contenu = json.loads(f.read_text())
        changer(contenu if nom == ".zattrs" else contenu["metadata"][".zattrs"])
        f.write_text(json.dumps(contenu))


def tableau(chemin, nom, changer):
    z = zarr.open_array(str(chemin / nom), mode="r+")
    z[:] = changer(z[:])
    zarr.consolidate_metadata(str(chemin))


def entree_r_min(a):
    a["geant_entrees"][2]["valeurs"] = [0.03]


ALTERATIONS = {
    "Qr: chunk removed": lambda c: (c / "Qr" / "1.1").unlink(),
    "Qr: chunk truncated": lambda c: (c / "Qr" / "1.1").write_bytes((c / "Qr" / "1.1").read_bytes()[:100]),
    "Qr: chunk of another tile": lambda c: shutil.copy(c / "Qr" / "0.0", c / "Qr" / "1.1"),
    "tirages: chunk removed": lambda c: (c / "tirages" / "1_1" / "0.0").unlink(),
    "tirages: chunk truncated": lambda c: (c / "tirages" / "1_1" / "0.0").write_bytes(
        (c / "tirages" / "1_1" / "0.0").read_bytes()[:40]),
    "rangs: chunk removed": lambda c: (c / "rangs" / "1_1" / "0").unlink(),
    "rangs: plus one": lambda c: tableau(c, "rangs/1_1", lambda r: r + 1),
    "rangs: shuffled": lambda c: tableau(c, "rangs/1_1", lambda r: r[::-1]),
    "attribute: tile side": lambda c: editer_attributs(c, lambda a: a.update(geant_tuile=[41, 40])),
    "attribute: r_min": lambda c: editer_attributs(c, entree_r_min),
    "attribute: seed, .zattrs only": lambda c: editer_attributs(c, lambda a: a.update(seed=4),
                                                                (".zattrs",)),
    "x doubled": lambda c: tableau(c, "x", lambda x: 2 * x),
    "zones removed": lambda c: shutil.rmtree(c / "zones"),
    "completion removed": lambda c: (c / ".zmetadata").unlink(),
}


def refus(lire):
    try:
        lire()
    except cascade.CascadeError:
        return True
    return False


@pytest.mark.parametrize("alteration", ALTERATIONS)
def test_un_store_altere_est_refuse_par_chaque_lecteur(store, tmp_path, alteration):
    chemin = tmp_path / "g.zarr"
    shutil.copytree(store, chemin)
    ALTERATIONS[alteration](chemin)
    champ = alteration.split(":")[0]
    ouvert = not refus(lambda: G.ouvrir(chemin))
    # A store that opens refuses what reads the altered part, and verifier lists its tile.
    assert not ouvert or champ in ("Qr", "tirages", "rangs"), alteration
    if ouvert:
        g = G.ouvrir(chemin)
        lecteurs = {"Qr": [lambda: g.tuile(T), lambda: g.dask().compute(),
                           lambda: g.dataset().Qr.values, lambda: g.dataset().Qr[45:50, 45:50].values],
                    "tirages": [lambda: g.tirages_des_tuiles([T]), lambda: g.zoomer(CADRE, 1 / 512, 1 / 256)],
                    }
        lecteurs["rangs"] = lecteurs["tirages"]
        with silence():
            assert all(refus(lire) for lire in lecteurs[champ]), alteration
        assert g.verifier() == [T]
        assert g.tuile(0).shape == (TUILE, TUILE)   # the other tiles still read
    # The command line: one line and status 2 for a zoom, 1 and the tile for verifier.
    z = lancer("zoomer", "--cadre", *map(str, CADRE), "--dx", "0.001953125", "--r-min",
               "0.00390625", "--geant", str(chemin), "--graine", "1", "--sortie", "z",
               "--sans-progression", cwd=tmp_path)
    if ouvert and champ == "Qr":
        assert z.returncode == 0, z.stderr   # the zoom reads draws only
    else:
        assert z.returncode == 2 and len(z.stderr.splitlines()) == 1, z.stderr
        assert z.stderr.startswith("erreur : --geant : ") and "Traceback" not in z.stderr
    v = lancer("verifier", str(chemin), cwd=tmp_path)
    assert v.returncode in (1, 2) and "Traceback" not in v.stderr, v.stderr
    if ouvert:
        assert v.stdout.splitlines() == [
            f"verification of 16 tiles against windows of the whole call: tiles [{T}] differ"]
    else:
        assert len(v.stderr.splitlines()) == 1 and v.stderr.startswith("erreur : verifier : ")


def test_store_intact_lu_et_verifie(store, tmp_path):
    v = lancer("verifier", str(store), "--tuiles", "5", cwd=tmp_path)
    assert v.returncode == 0 and v.stdout.splitlines() == [
        "verification of 5 tiles against windows of the whole call: identical"], v.stderr
    s = cascade.simuler(*E, graine=3)
    assert G.ouvrir(store).dataset().Qr.values.tobytes() == s.Qr.tobytes()


def test_sans_tirages(store, tmp_path):
    g = G.geant(tmp_path / "s.zarr", *E, graine=3, tuile=TUILE, sans_tirages=True)
    assert not (tmp_path / "s.zarr" / "tirages").exists()
    assert not (tmp_path / "s.zarr" / "rangs").exists()
    assert g.groupe["Qr"][:].tobytes() == G.ouvrir(store).groupe["Qr"][:].tobytes()
    assert g.verifier() == []
    with pytest.raises(cascade.CascadeError, match="sans ses tirages"):
        g.zoomer(CADRE, 1 / 512, 1 / 256)
    # Another store: the same inputs with draws are other inputs.
    with pytest.raises(cascade.CascadeError, match="d'autres entrees"):
        G.geant(tmp_path / "s.zarr", *E, graine=3, tuile=TUILE)
    z = lancer("zoomer", "--cadre", *map(str, CADRE), "--dx", "0.001953125", "--r-min",
               "0.00390625", "--geant", "s.zarr", "--sortie", "z", cwd=tmp_path)
    assert z.returncode == 2 and len(z.stderr.splitlines()) == 1 and "sans ses tirages" in z.stderr


@pytest.mark.parametrize("cote", [129, 1025, 8193, 16385, 1000])
def test_cotes_par_defaut_sans_eclat(cote):
    e = ((cote - 1) / 1024, 1.0, 0.25, 1 / 1024, 2, [0.5, 0, 1], 2, 0)
    p = G.plan(*e)
    largeurs = [p.fenetre(t)[2] for t in range(p.tuiles_x)]
    assert sum(largeurs) == cote and max(largeurs) <= 1024
    # As few tiles as sides of 1024 give, the last one short by less than one node a tile.
    assert p.tuiles_x == -(-cote // 1024) and min(largeurs) > max(largeurs) - p.tuiles_x


PETITE = (0.01, 1.0, 0.25, 1 / 1024, 2, [0.5, 0, 1], 2, 0)   # 11 columns


@pytest.mark.parametrize("entrees, tuile, refusee", [
    (E, 1, True), (E, 15, True), (E, (16, 15), True), (E, 16, False), (E, (129, 16), False),
    (PETITE, (11, 16), False), (PETITE, (10, 16), True)])
def test_plancher_des_tuiles(entrees, tuile, refusee):
    # At least 16 nodes a side, or the whole side of a smaller grid.
    if refusee:
        with pytest.raises(cascade.CascadeError, match="au moins 16 noeuds"):
            G.plan(*entrees, tuile=tuile)
    else:
        assert G.plan(*entrees, tuile=tuile).n_tuiles >= 1


def test_barre_au_total_exact(tmp_path):
    class Barre:
        total, n = 0, 0

        def update(self, k):
            self.n += k
            assert self.n <= self.total

        def refresh(self):
            pass
    barre = Barre()
    g = G.geant(tmp_path / "g.zarr", *E, graine=3, tuile=TUILE, candidats_par_tache=2000,
                progression=barre)
    plan = G.plan(*E, tuile=TUILE, candidats_par_tache=2000)
    assert barre.n == barre.total == len(plan.blocs) + g.n_tuiles


def test_taille_annoncee_et_refusee(tmp_path, monkeypatch):
    lignes = []
    Usage = type("Usage", (), {"free": 10**4})
    monkeypatch.setattr(G.shutil, "disk_usage", lambda chemin: Usage)
    with pytest.raises(cascade.CascadeError, match="il faut environ .* forcer=True"):
        G.geant(tmp_path / "g.zarr", *E, graine=3, tuile=TUILE, annonce=lignes.append)
    assert list(tmp_path.iterdir()) == []
    assert lignes[0].startswith("129 x 129 nodes (16641), 16 chunks (16 to compute), field 133 kB")
    G.geant(tmp_path / "g.zarr", *E, graine=3, tuile=TUILE, forcer=True)
    # About 9.4e12 nodes, 75 TB: refused before anything is written.
    c = lancer("geant", "--x-max", "3000", "--y-max", "3000", "--r-min", "0.00390625",
               "--dx", "0.0009765625", "--loi", "1", "--parametres-loi", "0", "0.1", "1",
               "--motif", "2", "--sortie", "b.zarr", cwd=tmp_path)
    assert c.returncode == 1 and c.stderr.splitlines()[-1].startswith("erreur : geant: il faut environ")
    assert "--forcer" in c.stderr and not (tmp_path / "b.zarr.partiel").exists()


def test_essai_a_blanc_interrompu_ne_laisse_rien(tmp_path):
    vus = [0]

    def progression():
        vus[0] += 1
        if vus[0] == 3:
            raise KeyboardInterrupt
    with pytest.raises(KeyboardInterrupt):
        G.essai_a_blanc(*E, graine=3, tuile=TUILE, candidats_par_tache=1000,
                        routage=tmp_path, progression=progression)
    assert vus[0] == 3 and list(tmp_path.iterdir()) == []


def test_store_d_une_version_anterieure(store, tmp_path):
    # A store of the earlier format: no completion mark, no digests.
    chemin = tmp_path / "g.zarr"
    shutil.copytree(store, chemin)
    editer_attributs(chemin, lambda a: [a.pop(k) for k in list(a) if k.startswith("geant_")
                                        and k != "geant_entrees"])
    with pytest.raises(cascade.CascadeError, match="version anterieure"):
        G.ouvrir(chemin)
    with pytest.raises(cascade.CascadeError, match="version anterieure.*--remplacer"):
        G.geant(chemin, *E, graine=3, tuile=TUILE)
    assert G.geant(chemin, *E, graine=3, tuile=TUILE, remplacer=True).verifier([0]) == []


def test_sortie_en_lien_symbolique(store, tmp_path):
    (tmp_path / "lien.zarr").symlink_to(store)
    c = lancer("geant", "--x-max", "1", "--y-max", "1", "--r-min", "0.02", "--dx", "0.0078125",
               "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif", "2", "--graine", "3",
               "--sortie", "lien.zarr", "--remplacer", "--sans-progression", cwd=tmp_path)
    assert c.returncode == 1 and c.stderr.splitlines()[-1].endswith(
        "lien.zarr est un lien symbolique : il ne sera pas remplace !")
    assert len([l for l in c.stderr.splitlines() if l.startswith("erreur")]) == 1
    assert G.ouvrir(store).verifier([0]) == []


def test_unites_et_crs(store, tmp_path):
    import xarray
    c = lancer("geant", "--x-max", "1", "--y-max", "1", "--r-min", "0.02", "--dx", "0.0078125",
               "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif", "2", "--graine", "3",
               "--tuile", str(TUILE), "--sortie", "u.zarr", "--maille", "250", "--unite", "m",
               "--crs", "2154", "--standard-name", "rainfall_rate", "--units", "mm h-1",
               "--sans-progression", cwd=tmp_path)
    assert c.returncode == 0, c.stderr
    g = G.ouvrir(tmp_path / "u.zarr")
    ds = xarray.open_zarr(str(tmp_path / "u.zarr"))
    assert ds.Qr.attrs["units"] == "mm h-1" and ds.Qr.attrs["standard_name"] == "rainfall_rate"
    assert ds.Qr.attrs["grid_mapping"] == "crs" and ds.crs.attrs["epsg_code"] == "EPSG:2154"
    assert ds.x.attrs["units"] == "m" and ds.x.attrs["standard_name"] == "projection_x_coordinate"
    assert ds.attrs["cell_size"] == 250.0 and float(ds.x[1]) == 250.0 and float(ds.y[-1]) == 32000.0
    # The field and its zooms are those of the store without units.
    assert g.dataset().Qr.values.tobytes() == G.ouvrir(store).groupe["Qr"][:].tobytes()
    assert g.verifier([T]) == []
    # The units are part of the store's identity; a resume or a replace checks them.
    with pytest.raises(cascade.CascadeError, match="d'autres entrees"):
        G.geant(tmp_path / "u.zarr", *E, graine=3, tuile=TUILE)
    with pytest.raises(cascade.CascadeError, match="unites doit etre un cascade.Unites"):
        G.geant(tmp_path / "v.zarr", *E, graine=3, tuile=TUILE, unites={"maille": 250})
    c = lancer("geant", "--x-max", "1", "--y-max", "1", "--r-min", "0.02", "--dx", "0.0078125",
               "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif", "2",
               "--essai-a-blanc", "--crs", "2154", cwd=tmp_path)
    assert c.returncode == 2 and c.stderr == "erreur : --crs ne sert pas avec --essai-a-blanc !\n"


def test_verifier_sans_fenetre_possible(store, tmp_path, monkeypatch, capsys):
    # A field past one call's limits has no window to compare with: verifier says which
    # tiles it could not check, without raising, and the command exits with status 1.
    from cascade import __main__ as cli

    def refus_fenetre(*arguments, **options):
        raise cascade.CascadeError("simuler_fenetre", "trop grand pour un appel !")
    monkeypatch.setattr(G.fonctions, "fenetre", refus_fenetre)
    v = G.ouvrir(store).verifier([0, T])
    assert v == [] and v.non_verifiees == [0, T] and "trop grand" in v.refus
    assert cli.main(["verifier", str(store), "--tuiles", "2"]) == 1
    sortie = capsys.readouterr()
    assert sortie.err == "" and sortie.out == (
        "verification of 2 tiles against windows of the whole call: tiles [0, 3] not "
        "checked (simuler_fenetre: trop grand pour un appel !)\n")


def test_barre_de_la_ligne_de_commande(tmp_path, monkeypatch, capsys):
    # The command's bar counts tasks, in English, and ends at its exact total.
    import tqdm
    from cascade import __main__ as cli
    barres = []

    class Barre:
        def __init__(self, total, unit, **options):
            self.total, self.unit, self.n, self.fermee = total, unit, 0, False
            barres.append(self)

        def update(self, k):
            self.n += k
            assert self.n <= self.total

        def refresh(self):
            pass

        def close(self):
            self.fermee = True
    monkeypatch.setattr(tqdm, "tqdm", Barre)
    assert cli.main(["geant", "--x-max", "1", "--y-max", "1", "--r-min", "0.02", "--dx",
                     "0.0078125", "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif",
                     "2", "--graine", "3", "--tuile", str(TUILE), "--candidats-par-tache",
                     "2000", "--sortie", str(tmp_path / "g.zarr")]) == 0, capsys.readouterr().err
    plan = G.plan(*E, tuile=TUILE, candidats_par_tache=2000)
    [b] = barres
    assert b.unit == "task" and b.fermee and b.n == b.total == len(plan.blocs) + plan.n_tuiles
