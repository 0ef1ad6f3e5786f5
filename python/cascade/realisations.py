"""One realisation of a simulation or a zoom, by seed, and its files: the field, the
draw matrix and the zone list as .npy (a later zoom continues from them), the field as
PNG (images), NetCDF and Zarr (fichiers)."""
from collections import namedtuple
from pathlib import Path

import numpy as np

from . import _plugins

# A call to repeat with several seeds: the plug-in, its inputs in order, the
# parameters recorded with each result (NetCDF attributes), and H, the order by which
# each simulated field is integrated (None: not integrated).
Recette = namedtuple("Recette", "plugin entrees parametres H", defaults=(None,))


def recette_simulation(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle,
                       forme=None, H=None):
    entrees = [x_max, y_max, r_min, dx, type_loi, list(parametres_loi), motif, angle]
    parametres = dict(x_max=x_max, y_max=y_max, r_min=r_min, dx=dx, type_loi=type_loi,
                      parametres_loi=list(parametres_loi), motif=motif, angle=angle)
    if forme is not None:
        entrees.append(np.asarray(forme))
    if H is not None:
        from .fonctions import verifier_H
        verifier_H(H)
        parametres["H"] = H
    return Recette("simuler_cascade", entrees, parametres, H)


def recette_zoom(cadre, dx, r_min, r_min_prec, tirages, zones):
    entrees = [list(cadre), dx, r_min, r_min_prec, np.asarray(tirages), np.asarray(zones)]
    parametres = dict(cadre=list(cadre), dx=dx, r_min=r_min, r_min_prec=r_min_prec)
    return Recette("zoomer_cascade", entrees, parametres)


def realiser(recette, graine):
    """The five results (Qr, T, Z, x, y) of the recipe's call with this seed, made by
    the plug-in already loaded: a seeded call depends on its inputs and its seed
    alone, whatever the plug-in ran before."""
    resultats = _plugins.appeler(recette.plugin, recette.entrees, 5, graine)
    if recette.H is not None:
        from .fonctions import integrer_simulation
        resultats[0] = integrer_simulation(resultats[0], recette.H, recette.entrees[3])
    return tuple(resultats)


def nom_fichiers(prefixe, graine):
    return f"{prefixe}_{graine}"


def ecrire_realisation(dossier, prefixe, graine, resultats, recette, png=False,
                       colormap="gris", echelle="log", netcdf=False, zarr=False, parent=None,
                       commande=None, unites=None):
    """Writes <prefixe>_<graine>_Qr.npy, _T.npy, _Z.npy and, when asked, .png, .nc and
    .zarr in `dossier`; returns the paths written. The NetCDF and Zarr files carry the
    call's provenance (commande, when given, is the command line they record) and the
    units `unites` (fichiers.Unites); a zoom's are placed in its parent's frame,
    `parent` its parent's file. Each file is written beside its path and renamed at
    the end; a path holding something else than a file of the same kind (.npy, PNG,
    or a NetCDF file or Zarr store of ours) is refused (cascade.fichiers)."""
    from . import fichiers, images
    Qr, T, Z, x, y = resultats
    dossier = Path(dossier)
    dossier.mkdir(parents=True, exist_ok=True)
    base = dossier / nom_fichiers(prefixe, graine)
    chemins = []
    for suffixe, tableau in (("Qr", Qr), ("T", T), ("Z", Z)):
        chemins.append(fichiers.ecrire_octets(Path(f"{base}_{suffixe}.npy"),
                                              lambda f, t=tableau: np.save(f, t),
                                              fichiers.est_un_npy))
    if png:
        octets = images.image_du_champ(images.gris_du_champ(Qr, echelle), colormap)
        chemins.append(fichiers.ecrire_octets(Path(f"{base}.png"), lambda f: f.write(octets),
                                              fichiers.est_un_png))
    if netcdf or zarr:
        provenance = fichiers.attributs_provenance(recette.plugin, recette.entrees, graine,
                                                   commande)
        cadre = recette.entrees[0] if recette.plugin == "zoomer_cascade" else None
        for voulu, suffixe, ecrire in ((netcdf, ".nc", fichiers.ecrire_netcdf),
                                       (zarr, ".zarr", fichiers.ecrire_zarr)):
            if voulu:
                chemins.append(ecrire(Path(f"{base}{suffixe}"), Qr, x, y, provenance,
                                      cadre=cadre, parent=parent, unites=unites))
    return chemins
