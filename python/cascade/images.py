"""PNG images of fields: the grey levels of a field by convertir_image, in log scale
or linear, a small PNG writer (8-bit grey or RGB) and a few colour maps computed from
their formulas."""
import struct
import zlib
from pathlib import Path

import numpy as np

from . import _plugins


def _rampe(t):
    return np.clip(t, 0.0, 1.0)


# Each map takes grey levels scaled to [0, 1] and returns the red, green and blue parts.
COLORMAPS = {
    "gris": lambda t: (t, t, t),
    "chaud": lambda t: (_rampe(3 * t), _rampe(3 * t - 1), _rampe(3 * t - 2)),
    "froid": lambda t: (t, 1 - t, np.ones_like(t)),
    "cuivre": lambda t: (_rampe(1.25 * t), _rampe(0.7812 * t), _rampe(0.4975 * t)),
    "jet": lambda t: (_rampe(1.5 - np.abs(4 * t - 3)), _rampe(1.5 - np.abs(4 * t - 2)),
                      _rampe(1.5 - np.abs(4 * t - 1))),
}


def coloriser(gris, colormap="gris"):
    """A uint8 grey image as rows x columns x 3 RGB bytes (the grey map keeps one channel)."""
    if colormap not in COLORMAPS:
        raise ValueError(f"colormap inconnue : {colormap} (connues : {', '.join(COLORMAPS)})")
    gris = np.asarray(gris, np.uint8)
    if colormap == "gris":
        return gris
    table = np.stack(COLORMAPS[colormap](np.arange(256) / 255.0), axis=1)
    return np.rint(table * 255).astype(np.uint8)[gris]


def _bloc(genre, donnees):
    return (struct.pack(">I", len(donnees)) + genre + donnees
            + struct.pack(">I", zlib.crc32(genre + donnees) & 0xFFFFFFFF))


def png(pixels):
    """The bytes of a PNG file for rows x columns (grey) or rows x columns x 3 (RGB)
    uint8 pixels, the first row at the top."""
    pixels = np.ascontiguousarray(pixels, np.uint8)
    hauteur, largeur = pixels.shape[:2]
    couleur = 2 if pixels.ndim == 3 else 0
    lignes = pixels.reshape(hauteur, -1)
    brut = b"".join(b"\x00" + lignes[i].tobytes() for i in range(hauteur))
    entete = struct.pack(">IIBBBBB", largeur, hauteur, 8, couleur, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _bloc(b"IHDR", entete)
            + _bloc(b"IDAT", zlib.compress(brut, 9)) + _bloc(b"IEND", b""))


def image_du_champ(gris, colormap="gris"):
    """PNG bytes of a grey image of a field (row 1 is y = 0): flipped so north is up."""
    return png(coloriser(np.asarray(gris)[::-1, :], colormap))


def gris_du_champ(Qr, echelle="log"):
    """The field's grey levels, stretched by convertir_image: of Qr itself
    (echelle "lineaire") or of log(Qr) ("log"). In log scale a field with zeros (law 3
    with W0 = 0) has its positive values stretched over the levels 1..255 (all at 255
    when they are equal) and its zeros at level 0, the bottom of every colour map."""
    if echelle not in ("log", "lineaire"):
        raise ValueError(f"echelle inconnue : {echelle} (connues : log, lineaire) !")
    Qr = np.asarray(Qr, np.float64)
    if echelle == "lineaire":
        return _plugins.appeler("convertir_image", [Qr], 1)[0]
    positifs = Qr > 0
    if positifs.all():
        return _plugins.appeler("convertir_image", [np.log(Qr)], 1)[0]
    gris = np.zeros(Qr.shape, np.uint8, order="F")
    if not positifs.any():
        return gris
    logs = np.log(Qr[positifs])
    bas, haut = logs.min(), logs.max()
    if bas == haut:
        gris[positifs] = 255
        return gris
    valeurs = np.full(Qr.shape, bas, order="F")
    valeurs[positifs] = logs
    gris = _plugins.appeler("convertir_image", [valeurs, 1, 255], 1)[0]
    gris[~positifs] = 0
    return gris


def ecrire_png(chemin, Qr, colormap="gris", echelle="log"):
    """Writes the field as a PNG image (gris_du_champ), grey or through a colour map,
    north up; returns `chemin`."""
    Path(chemin).write_bytes(image_du_champ(gris_du_champ(Qr, echelle), colormap))
    return chemin
