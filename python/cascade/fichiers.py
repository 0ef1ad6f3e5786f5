"""Files that other tools read without help: a field on its grid as NetCDF (CF 1.8) or
as Zarr, the statistics of an ensemble in the same forms, each with the provenance of
the call as attributes.

    attributs = attributs_provenance("simuler_cascade", entrees, graine=42)
    ecrire_netcdf("champ.nc", Qr, x, y, attributs)
    ecrire_zarr("zoom.zarr", Q1, x1, y1, attributs_zoom, cadre=cadre, parent="champ.nc")

The field is written by blocks of rows, so that no second full copy of it is ever made.
A zoom's coordinates are written in its parent's frame: the corner of its frame is
added, and so is the origin of its parent's file when that is one of these files, so
that a zoom and its parent overlay in any viewer.
"""
import hashlib
from datetime import datetime, timezone
from pathlib import Path

import numpy as np

from ._plugins import vers_tableau
from ._version import __version__

CONVENTIONS = "CF-1.8"

# The inputs of each plug-in whose calls are written, in the plug-in's order.
NOMS_ENTREES = {
    "simuler_cascade": ("x_max", "y_max", "r_min", "dx", "type_loi", "parametres_loi",
                        "motif", "angle", "forme"),
    "zoomer_cascade": ("cadre", "dx", "r_min", "r_min_prec", "tirages", "zones"),
}
# A simulation handed back to the zoom is recorded by its size and SHA-256 digest.
ENTREES_CONDENSEES = ("tirages", "zones")

TITRES = {
    "simuler_cascade": "Compound Poisson cascade field",
    "zoomer_cascade": "Compound Poisson cascade field refined in a frame",
}
TITRE_STATISTIQUES = "Statistics of compound Poisson cascade fields over realisations"

# Attributes of the grid's coordinates and of the field. The domain has no physical
# unit, so no CF standard name fits them.
ATTRIBUTS_X = {"long_name": "x coordinate of the grid nodes", "units": "1", "axis": "X"}
ATTRIBUTS_Y = {"long_name": "y coordinate of the grid nodes", "units": "1", "axis": "Y"}
ATTRIBUTS_QR = {"long_name": "normalised compound Poisson cascade field",
                "nom_long": "champ de cascade normalise", "units": "1"}

# Rows of the field written at a time: about a million values.
VALEURS_PAR_BLOC = 1 << 20


def date_utc():
    """The current time, UTC, as ISO 8601 to the second."""
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def _attributs_entree(nom, valeur):
    """The attributes of one input, as the plug-in receives it: its values in storage
    order (and its size when it is a matrix), or for a simulation handed back, its
    size and the SHA-256 of its bytes."""
    a = vers_tableau(valeur)
    taille = np.array(a.shape, np.int32)
    if nom in ENTREES_CONDENSEES:
        return {f"{nom}_taille": taille,
                f"{nom}_sha256": hashlib.sha256(a.tobytes("F")).hexdigest()}
    attributs = {}
    if a.size:
        valeurs = a.real.ravel("F").astype(np.float64)
        attributs[nom] = valeurs[0] if valeurs.size == 1 else valeurs
    if a.size == 0 or min(a.shape) > 1:
        attributs[f"{nom}_taille"] = taille
    return attributs


def attributs_provenance(plugin, entrees, graine=None, commande=None, date=None):
    """The global attributes of a file written from one call of `plugin`
    (simuler_cascade or zoomer_cascade) with `entrees`, its inputs in order: the CF
    attributes (Conventions, title, source, history), the toolbox's version, the
    plug-in, the seed (omitted when None), the date and every input by its name
    (see _attributs_entree). `commande` is what history records after the date (by
    default the plug-in's name)."""
    if plugin not in NOMS_ENTREES:
        raise ValueError(f"plugin sans fichier : {plugin} (connus : {', '.join(NOMS_ENTREES)}) !")
    noms = NOMS_ENTREES[plugin]
    if len(entrees) > len(noms):
        raise ValueError(f"{plugin} prend au plus {len(noms)} entrees, pas {len(entrees)} !")
    date = date_utc() if date is None else date
    attributs = {
        "Conventions": CONVENTIONS,
        "title": TITRES[plugin],
        "source": f"cascade {__version__}, {plugin}",
        "history": f"{date} {commande or plugin}",
        "version": __version__,
        "plugin": plugin,
    }
    if graine is not None:
        attributs["graine"] = np.int64(graine)
    attributs["date_creation"] = date
    for nom, valeur in zip(noms, entrees):
        attributs.update(_attributs_entree(nom, valeur))
    return attributs


def origine_du_fichier(chemin):
    """The origin (x, y) of the grid of a NetCDF or Zarr file written here."""
    chemin = Path(chemin)
    try:
        if chemin.suffix == ".zarr":
            import zarr
            origine = zarr.open_group(str(chemin), mode="r").attrs["origine"]
        else:
            import netCDF4
            with netCDF4.Dataset(chemin) as nc:
                origine = nc.getncattr("origine")
    except (OSError, KeyError, AttributeError, ValueError) as e:
        raise ValueError(f"{chemin} n'est pas un fichier de cascade lisible ({e}) !") from None
    return np.asarray(origine, np.float64).reshape(2)


def _placement(cadre, parent, origine_parent=None):
    """The origin of a file's grid and the attributes that record it: the frame's
    corner, plus the origin of the parent's grid (origine_parent when given, else that
    of a parent file written here, .nc or .zarr)."""
    ox = oy = 0.0
    attributs = {}
    if origine_parent is not None:
        ox, oy = (float(v) for v in np.asarray(origine_parent, np.float64).reshape(2))
    elif parent is not None and Path(parent).suffix in (".nc", ".zarr"):
        ox, oy = origine_du_fichier(parent)
    if cadre is not None:
        coin = vers_tableau(cadre).ravel("F").astype(np.float64)
        if coin.size != 4:
            raise ValueError("le cadre doit avoir quatre valeurs (x, y, largeur, hauteur) !")
        ox, oy = ox + coin[0], oy + coin[1]
        attributs["cadre"] = coin
    attributs["origine"] = np.array([ox, oy])
    if parent is not None:
        attributs["fichier_parent"] = str(parent)
    return ox, oy, attributs


def _grille(champs, x, y):
    """The node coordinates as 1-D rows, checked against the fields' shape."""
    x = np.asarray(x, np.float64).ravel()
    y = np.asarray(y, np.float64).ravel()
    for nom, (valeurs, _) in champs.items():
        if np.ndim(valeurs) != 2:
            raise ValueError(f"{nom} doit etre une matrice ny x nx !")
        if valeurs.shape != (y.size, x.size):
            raise ValueError(f"{nom} est {valeurs.shape[0]} x {valeurs.shape[1]} mais la grille "
                             f"a {y.size} lignes (y) et {x.size} colonnes (x) !")
    return x, y


def _blocs_de_lignes(ny, nx):
    pas = max(1, VALEURS_PAR_BLOC // max(nx, 1))
    for debut in range(0, ny, pas):
        yield slice(debut, min(ny, debut + pas))


def _ecrire_champs_netcdf(chemin, champs, x, y, attributs, realisations=None):
    """NetCDF-4 file of the fields {name: (array ny x nx, attributes)} on the grid
    (x, y), with the global attributes; `realisations`, when given, the seeds of an
    ensemble as the variable graine(realisation)."""
    import netCDF4
    x, y = _grille(champs, x, y)
    with netCDF4.Dataset(chemin, "w", format="NETCDF4") as nc:
        nc.setncatts(attributs)
        nc.createDimension("x", x.size)
        nc.createDimension("y", y.size)
        for nom, valeurs, attributs_coordonnee in (("x", x, ATTRIBUTS_X), ("y", y, ATTRIBUTS_Y)):
            v = nc.createVariable(nom, "f8", (nom,), fill_value=False)
            v.setncatts(attributs_coordonnee)
            v[:] = valeurs
        if realisations is not None:
            nc.createDimension("realisation", len(realisations))
            v = nc.createVariable("graine", "i8", ("realisation",), fill_value=False)
            v.setncatts({"long_name": "seed of each realisation", "units": "1"})
            v[:] = np.asarray(realisations, np.int64)
        for nom, (valeurs, attributs_champ) in champs.items():
            v = nc.createVariable(nom, "f8", ("y", "x"), fill_value=False)
            v.setncatts(attributs_champ)
            for lignes in _blocs_de_lignes(y.size, x.size):
                v[lignes, :] = valeurs[lignes, :]
    return chemin


def _pour_json(valeur):
    if isinstance(valeur, np.ndarray):
        return [_pour_json(v) for v in valeur.tolist()]
    if isinstance(valeur, np.generic):
        return valeur.item()
    return valeur


def _ecrire_champs_zarr(chemin, champs, x, y, attributs, realisations=None, morceau=1024):
    """The same content as _ecrire_champs_netcdf in a Zarr group, each field stored in
    morceau x morceau chunks written a row of chunks at a time; metadata consolidated.
    Dimension names follow the convention xarray reads (_ARRAY_DIMENSIONS)."""
    import zarr
    x, y = _grille(champs, x, y)
    groupe = zarr.open_group(str(chemin), mode="w")
    groupe.attrs.update({k: _pour_json(v) for k, v in attributs.items()})

    def tableau(nom, dimensions, attributs_tableau, **options):
        # No fill value: xarray would read the nodes equal to it as missing.
        t = groupe.create_dataset(nom, fill_value=None, **options)
        t.attrs.update({"_ARRAY_DIMENSIONS": list(dimensions),
                        **{k: _pour_json(v) for k, v in attributs_tableau.items()}})
        return t

    tableau("x", ("x",), ATTRIBUTS_X, data=x)
    tableau("y", ("y",), ATTRIBUTS_Y, data=y)
    if realisations is not None:
        tableau("graine", ("realisation",), {"long_name": "seed of each realisation", "units": "1"},
                data=np.asarray(realisations, np.int64))
    morceau = max(1, int(morceau))
    for nom, (valeurs, attributs_champ) in champs.items():
        t = tableau(nom, ("y", "x"), attributs_champ, shape=(y.size, x.size), dtype="f8",
                    chunks=(min(morceau, max(y.size, 1)), min(morceau, max(x.size, 1))))
        for debut in range(0, y.size, morceau):
            lignes = slice(debut, min(y.size, debut + morceau))
            t[lignes, :] = valeurs[lignes, :]
    zarr.consolidate_metadata(groupe.store)
    return chemin


def ecrire_netcdf(chemin, Qr, x, y, provenance, cadre=None, parent=None, origine_parent=None):
    """Writes the field Qr (ny x nx) on its node coordinates x (nx) and y (ny) as a
    NetCDF-4 file following the CF conventions 1.8: variables x, y and Qr(y, x), the
    global attributes of `provenance` (attributs_provenance), then `origine`, the grid's
    origin added to x and y. A zoom gives its frame `cadre` (x, y, width, height, in
    its parent's coordinates): its corner is added and the frame recorded. `parent`,
    the parent's file, is recorded as `fichier_parent`; when it is a NetCDF (.nc) or
    Zarr (.zarr) file written here, its own origin is added too, unless
    `origine_parent` gives the parent's origin. Returns `chemin`."""
    ox, oy, placement = _placement(cadre, parent, origine_parent)
    return _ecrire_champs_netcdf(chemin, {"Qr": (Qr, ATTRIBUTS_QR)},
                                 np.ravel(x) + ox, np.ravel(y) + oy, {**provenance, **placement})


def ecrire_zarr(chemin, Qr, x, y, provenance, cadre=None, parent=None, morceau=1024,
                origine_parent=None):
    """The same content as ecrire_netcdf in a Zarr (version 2) group at `chemin`, the
    field in morceau x morceau chunks written one row of chunks at a time, so that no
    second copy of the field is held. Readable by zarr and by xarray.open_zarr."""
    ox, oy, placement = _placement(cadre, parent, origine_parent)
    return _ecrire_champs_zarr(chemin, {"Qr": (Qr, ATTRIBUTS_QR)},
                               np.ravel(x) + ox, np.ravel(y) + oy, {**provenance, **placement},
                               morceau=morceau)


def coordonnees_grille(dx, ny, nx):
    """The node coordinates i * dx and j * dx of an ny x nx grid, as the plug-ins give
    them."""
    pas = float(np.asarray(dx, np.float64).ravel()[0])
    return np.arange(nx, dtype=np.float64) * pas, np.arange(ny, dtype=np.float64) * pas


def nom_moment(q):
    """A variable name for the moment of order q that CF accepts: moment_2, moment_0p5,
    moment_m1."""
    return "moment_" + f"{q:g}".replace("-", "m").replace(".", "p")


def champs_statistiques(stats):
    """The fields of a statistics dict (ensemble.resume) with their attributes."""
    champs = {
        "moyenne": (stats["moyenne"], {"long_name": "mean of Qr over the realisations",
                                       "nom_long": "moyenne de Qr sur les realisations",
                                       "units": "1"}),
        "variance": (stats["variance"], {"long_name": "variance of Qr over the realisations "
                                                      "(sum of squared deviations / (nombre - 1))",
                                         "nom_long": "variance de Qr sur les realisations",
                                         "units": "1"}),
    }
    for cle, valeurs in stats.items():
        if cle.startswith("moment_"):
            q = float(cle[len("moment_"):])
            champs[nom_moment(q)] = (valeurs, {
                "long_name": f"mean of Qr**{q:g} over the realisations",
                "nom_long": f"moyenne de Qr**{q:g} sur les realisations",
                "units": "1", "ordre": q})
    return champs


def _attributs_statistiques(provenance, stats):
    attributs = {**provenance, "title": TITRE_STATISTIQUES, "nombre": np.int64(stats["nombre"])}
    attributs.pop("graine", None)
    return attributs


def ecrire_statistiques_netcdf(chemin, stats, graines, x, y, provenance, cadre=None, parent=None):
    """The statistics of an ensemble (ensemble.resume) as NetCDF: moyenne, variance and
    moment_<q>(y, x), the seeds as graine(realisation), the grid and attributes as
    ecrire_netcdf (without a seed of its own, with `nombre`)."""
    ox, oy, placement = _placement(cadre, parent)
    return _ecrire_champs_netcdf(chemin, champs_statistiques(stats), np.ravel(x) + ox,
                                 np.ravel(y) + oy,
                                 {**_attributs_statistiques(provenance, stats), **placement},
                                 realisations=list(graines))


def ecrire_statistiques_zarr(chemin, stats, graines, x, y, provenance, cadre=None, parent=None,
                             morceau=1024):
    """The same as ecrire_statistiques_netcdf in a Zarr group."""
    ox, oy, placement = _placement(cadre, parent)
    return _ecrire_champs_zarr(chemin, champs_statistiques(stats), np.ravel(x) + ox,
                               np.ravel(y) + oy,
                               {**_attributs_statistiques(provenance, stats), **placement},
                               realisations=list(graines), morceau=morceau)
