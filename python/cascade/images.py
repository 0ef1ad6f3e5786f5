"""PNG images of fields: a small PNG writer (8-bit grey or RGB) and a few colour maps
computed from their formulas."""
import struct
import zlib

import numpy as np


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
