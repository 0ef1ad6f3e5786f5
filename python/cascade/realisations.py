"""One realisation of a simulation or a zoom, by seed, and its files: the field, the
draw matrix and the zone list as .npy (a later zoom continues from them), the field as
PNG and as NetCDF."""
from collections import namedtuple
from pathlib import Path

import numpy as np

from . import _plugins
from ._version import __version__

# A call to repeat with several seeds: the plug-in, its inputs in order, and the
# parameters recorded with each result (NetCDF attributes).
Recette = namedtuple("Recette", "plugin entrees parametres")


def recette_simulation(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle,
                       forme=None):
    entrees = [x_max, y_max, r_min, dx, type_loi, list(parametres_loi), motif, angle]
    parametres = dict(x_max=x_max, y_max=y_max, r_min=r_min, dx=dx, type_loi=type_loi,
                      parametres_loi=list(parametres_loi), motif=motif, angle=angle)
    if forme is not None:
        entrees.append(np.asarray(forme))
    return Recette("simuler_cascade", entrees, parametres)


def recette_zoom(cadre, dx, r_min, r_min_prec, tirages, zones):
    entrees = [list(cadre), dx, r_min, r_min_prec, np.asarray(tirages), np.asarray(zones)]
    parametres = dict(cadre=list(cadre), dx=dx, r_min=r_min, r_min_prec=r_min_prec)
    return Recette("zoomer_cascade", entrees, parametres)


def realiser(recette, graine):
    """The five results (Qr, T, Z, x, y) of the recipe's call with this seed, made by
    the plug-in already loaded: a seeded call depends on its inputs and its seed
    alone, whatever the plug-in ran before."""
    return tuple(_plugins.appeler(recette.plugin, recette.entrees, 5, graine))


def nom_fichiers(prefixe, graine):
    return f"{prefixe}_{graine}"


def ecrire_realisation(dossier, prefixe, graine, resultats, recette, png=False,
                       colormap="gris", echelle="log", netcdf=False):
    """Writes <prefixe>_<graine>_Qr.npy, _T.npy, _Z.npy and, when asked, .png and .nc
    in `dossier`; returns the paths written."""
    Qr, T, Z, x, y = resultats
    dossier = Path(dossier)
    dossier.mkdir(parents=True, exist_ok=True)
    base = dossier / nom_fichiers(prefixe, graine)
    chemins = []
    for suffixe, tableau in (("Qr", Qr), ("T", T), ("Z", Z)):
        chemin = Path(f"{base}_{suffixe}.npy")
        np.save(chemin, tableau)
        chemins.append(chemin)
    if png:
        chemins.append(ecrire_png(Path(f"{base}.png"), Qr, colormap, echelle))
    if netcdf:
        chemins.append(ecrire_netcdf(Path(f"{base}.nc"), Qr, x, y, recette, graine))
    return chemins


def ecrire_png(chemin, Qr, colormap="gris", echelle="log"):
    """The field as an image: its stretch onto 0..255 by convertir_image, of log(Qr)
    or of Qr itself, grey or through a colour map, north up."""
    from .images import image_du_champ
    valeurs = np.log(Qr) if echelle == "log" else Qr
    gris = _plugins.appeler("convertir_image", [valeurs], 1)[0]
    Path(chemin).write_bytes(image_du_champ(gris, colormap))
    return chemin


def ecrire_netcdf(chemin, Qr, x, y, recette, graine):
    """The field on its x and y coordinates, with the call's parameters and seed as
    attributes."""
    import netCDF4
    with netCDF4.Dataset(chemin, "w") as nc:
        nc.createDimension("x", Qr.shape[1])
        nc.createDimension("y", Qr.shape[0])
        vx = nc.createVariable("x", "f8", ("x",))
        vy = nc.createVariable("y", "f8", ("y",))
        vq = nc.createVariable("Qr", "f8", ("y", "x"))
        vx[:] = np.ravel(x)
        vy[:] = np.ravel(y)
        vq[:] = Qr
        vq.long_name = "champ de cascade normalise"
        nc.plugin = recette.plugin
        nc.graine = np.int64(graine)
        nc.version = __version__
        for cle, valeur in recette.parametres.items():
            setattr(nc, cle, np.asarray(valeur, np.float64))
    return chemin
