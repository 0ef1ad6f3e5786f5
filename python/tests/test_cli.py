"""python3 -m cascade: options, files of each realisation, continuation by a zoom."""
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest

import cascade
from cascade import images
from conftest import environnement_python

SIMULER = ["simuler", "--x-max", "1", "--y-max", "0.5", "--r-min", "0.05", "--dx", "0.03125",
           "--loi", "2", "--parametres-loi", "1", "0", "1", "--motif", "2", "--angle", "0"]


def lancer(*arguments, cwd):
    fini = subprocess.run([sys.executable, "-m", "cascade", *arguments], cwd=cwd,
                          env=environnement_python(), capture_output=True, text=True, timeout=300)
    return fini


def lire_png(donnees):
    """Pixels of a PNG written by our writer (filter 0 on every row)."""
    assert donnees[:8] == b"\x89PNG\r\n\x1a\n"
    k, blocs = 8, {}
    while k < len(donnees):
        (longueur,) = struct.unpack(">I", donnees[k:k + 4])
        genre, contenu = donnees[k + 4:k + 8], donnees[k + 8:k + 8 + longueur]
        assert struct.unpack(">I", donnees[k + 8 + longueur:k + 12 + longueur])[0] == zlib.crc32(genre + contenu)
        blocs[genre] = blocs.get(genre, b"") + contenu
        k += 12 + longueur
    largeur, hauteur, _, couleur = struct.unpack(">IIBB", blocs[b"IHDR"][:10])
    canaux = 3 if couleur == 2 else 1
    brut = np.frombuffer(zlib.decompress(blocs[b"IDAT"]), np.uint8).reshape(hauteur, -1)
    assert (brut[:, 0] == 0).all()
    return brut[:, 1:].reshape(hauteur, largeur, canaux).squeeze()


def test_version_et_aide(tmp_path):
    fini = lancer("--version", cwd=tmp_path)
    assert fini.stdout.strip() == f"cascade {cascade.__version__}"
    for sous_commande, options in [
            ("simuler", ["--x-max", "--y-max", "--r-min", "--dx", "--loi", "--parametres-loi",
                         "--motif", "--angle", "--forme"]),
            ("zoomer", ["--cadre", "--dx", "--r-min", "--r-min-prec", "--tirages", "--zones"])]:
        aide = lancer(sous_commande, "--help", cwd=tmp_path).stdout
        for option in options + ["--graine", "--nombre", "--sortie", "--png", "--colormap",
                                 "--netcdf", "--zarr", "--statistiques", "--silencieux",
                                 "--dask"]:
            assert option in aide, (sous_commande, option)
    # The law options' help is made from the law table: every law, law 4 with its names.
    texte = " ".join(lancer("simuler", "--help", cwd=tmp_path).stdout.split())
    assert all(f"{n} {loi['nom']}" in texte for n, loi in cascade.fonctions.LOIS.items())
    assert "4 log-stable" in texte and "law 2: Temp (ignored) densite; law 3" in texte
    assert "law 4: alpha C densite" in texte


def test_png_gris_nord_en_haut_et_colormaps():
    gris = np.array([[0, 10], [200, 255]], np.uint8)   # row 1 of a field is y = 0
    np.testing.assert_array_equal(lire_png(images.image_du_champ(gris)), gris[::-1])
    rgb = lire_png(images.image_du_champ(gris, "chaud"))
    assert rgb.shape == (2, 2, 3)
    assert rgb[1, 0].tolist() == [0, 0, 0] and rgb[0, 1].tolist() == [255, 255, 255]
    jet = images.coloriser(np.array([0, 255], np.uint8), "jet")
    assert jet[0].tolist() == [0, 0, 128] and jet[1].tolist() == [128, 0, 0]
    with pytest.raises(ValueError, match="colormap inconnue"):
        images.coloriser(gris, "arc")


def test_simuler_puis_zoomer_continue_la_meme_realisation(tmp_path):
    fini = lancer(*SIMULER, "--graine", "20", "--nombre", "2", "--png", "--colormap", "jet",
                  "--netcdf", "--sortie", "s", "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    for g in (20, 21):
        Qr, T, Z, x, y = cascade.simuler_cascade(1, 0.5, 0.05, 0.03125, 2, [1, 0, 1], 2, 0,
                                                 nargout=5, graine=g)
        for nom, attendu in (("Qr", Qr), ("T", T), ("Z", Z)):
            assert np.load(tmp_path / "s" / f"simulation_{g}_{nom}.npy").tobytes() == attendu.tobytes()
        pixels = lire_png((tmp_path / "s" / f"simulation_{g}.png").read_bytes())
        gris = cascade.convertir_image(np.log(Qr))
        np.testing.assert_array_equal(pixels, images.coloriser(gris[::-1], "jet"))
    import netCDF4
    with netCDF4.Dataset(tmp_path / "s" / "simulation_21.nc") as nc:
        assert nc["Qr"][:].tobytes() == Qr.tobytes()
        np.testing.assert_array_equal(nc["x"][:], x.ravel())
        np.testing.assert_array_equal(nc["y"][:], y.ravel())
        assert nc.seed == 21 and nc.motif == 2 and list(nc.parametres_loi) == [1, 0, 1]

    fini = lancer("zoomer", "--cadre", "0.25", "0.1", "0.5", "0.25", "--dx", "0.015625",
                  "--r-min", "0.02", "--r-min-prec", "0.05", "--tirages", "s/simulation_21_T.npy",
                  "--zones", "s/simulation_21_Z.npy", "--graine", "30", "--sortie", "s",
                  "--sans-progression", cwd=tmp_path)
    assert fini.returncode == 0, fini.stderr
    assert "nombre de points tires : " in fini.stdout
    attendu = cascade.zoomer_cascade([0.25, 0.1, 0.5, 0.25], 0.015625, 0.02, 0.05, T, Z, graine=30)
    for nom, a in zip(("Qr", "T", "Z"), attendu):
        assert np.load(tmp_path / "s" / f"zoom_30_{nom}.npy").tobytes() == a.tobytes()


def test_refus_du_plugin_sur_la_sortie_d_erreur(tmp_path):
    arguments = ["7" if i == SIMULER.index("--loi") + 1 else a for i, a in enumerate(SIMULER)]
    fini = lancer(*arguments, "--graine", "1", "--sortie", "s", cwd=tmp_path)
    assert fini.returncode == 1
    assert "simuler_cascade: Loi inconnue !" in fini.stderr
    assert not (tmp_path / "s").exists() or not any((tmp_path / "s").iterdir())
