"""Files that other tools read without help: a field on its grid as NetCDF (CF 1.8) or
as Zarr, the statistics of an ensemble in the same forms, each with the provenance of
the call as attributes.

    attributs = attributs_provenance("simuler_cascade", entrees, graine=42)
    ecrire_netcdf("champ.nc", Qr, x, y, attributs)
    ecrire_zarr("zoom.zarr", Q1, x1, y1, attributs_zoom, cadre=cadre, parent="champ.nc")
    ecrire_netcdf("pluie.nc", Qr, x, y, attributs,
                  unites=Unites(maille=250, unite="m", crs=2154, units="mm h-1"))

The field is written by blocks of rows, so that no second full copy of it is ever made.
A zoom's coordinates are written in its parent's frame: the corner of its frame is
added, and so is the origin of its parent's file when that is one of these files, so
that a zoom and its parent overlay in any viewer.

No writer replaces what it did not write: a path that holds anything but an earlier
file or store of these writers is refused (ecriture_sure.CibleRefusee), and each file
or store is written under a temporary name beside its path and renamed at the end, so
that an error, a full disk or an interruption leaves no file that looks complete. The
attribute names are English, the same in the files and in memory (Simulation.champ).
"""
import hashlib
import math
import numbers
import re
from collections import namedtuple
from dataclasses import dataclass
from datetime import datetime, timezone
from pathlib import Path
from typing import Mapping, Optional, Union

import numpy as np

from . import ecriture_sure
from ._plugins import vers_tableau
from ._version import __version__

CONVENTIONS = "CF-1.8"
# A name that CF accepts.
NOM_CF = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")

# The inputs of each plug-in whose calls are written, in the plug-in's order.
NOMS_ENTREES = {
    "simuler_cascade": ("x_max", "y_max", "r_min", "dx", "type_loi", "parametres_loi",
                        "motif", "angle", "forme"),
    "zoomer_cascade": ("cadre", "dx", "r_min", "r_min_prec", "tirages", "zones"),
}
# The plug-in of each call of cascade.fonctions that makes a field.
PLUGINS_DES_APPELS = {"simuler": "simuler_cascade", "zoomer": "zoomer_cascade",
                      "depiler": "pile_etats"}
# A simulation handed back to the zoom is recorded by its size and SHA-256 digest.
ENTREES_CONDENSEES = ("tirages", "zones")

TITRES = {
    "simuler_cascade": "Compound Poisson cascade field",
    "zoomer_cascade": "Compound Poisson cascade field refined in a frame",
}
TITRE_STATISTIQUES = "Statistics of compound Poisson cascade fields over realisations"

# Inputs read as integers by the plug-ins: recorded as int32 when their value is whole.
ENTREES_ENTIERES = ("type_loi", "motif", "angle")

# Attributes of the grid's coordinates and of the field. Without Unites the domain has
# no physical unit, so no CF standard name fits them.
ATTRIBUTS_X = {"long_name": "x coordinate of the grid nodes", "units": "1", "axis": "X"}
ATTRIBUTS_Y = {"long_name": "y coordinate of the grid nodes", "units": "1", "axis": "Y"}
ATTRIBUTS_QR = {"long_name": "normalised compound Poisson cascade field", "units": "1"}

# The writers' names in the mark of their stores (ecriture_sure.MARQUE).
ECRIVAIN_ZARR = "cascade.fichiers"
# The variable of the coordinate reference system (CF grid mapping).
NOM_CRS = "crs"


@dataclass(frozen=True)
class Unites:
    """Physical units of a field's files: `maille`, the physical size of one grid cell
    (the step dx of the grid written), or `echelle`, the physical length of one unit of
    the domain (not both; a Simulation keeps echelle, which its zooms share); `unite`,
    the unit of length of the coordinates (CF units, e.g. "m", "km"); `crs`, the
    coordinate reference system, an EPSG code (recorded as epsg_code "EPSG:<code>") or
    the attributes of a CF grid mapping (with grid_mapping_name); `standard_name` and
    `units` of the field (CF; default no standard name, units "1"). Without maille and
    echelle the coordinates are the domain's, labelled with `unite` when given."""
    maille: Optional[float] = None
    echelle: Optional[float] = None
    unite: Optional[str] = None
    crs: Union[int, Mapping, None] = None
    standard_name: Optional[str] = None
    units: Optional[str] = None

    def __post_init__(self):
        for nom in ("maille", "echelle"):
            v = getattr(self, nom)
            if v is not None and not (isinstance(v, numbers.Real) and math.isfinite(v) and v > 0):
                raise ValueError(f"{nom} doit etre un reel fini strictement positif !")
        if self.maille is not None and self.echelle is not None:
            raise ValueError("maille et echelle ne se donnent pas ensemble !")
        for nom in ("unite", "standard_name", "units"):
            v = getattr(self, nom)
            if v is not None and not (isinstance(v, str) and v.strip() and v.isprintable()):
                raise ValueError(f"{nom} doit etre un texte non vide !")
        if self.standard_name is not None and not NOM_CF.match(self.standard_name):
            raise ValueError("standard_name doit etre un nom CF (lettres, chiffres, _) !")
        crs = self.crs
        if crs is None:
            return
        if isinstance(crs, Mapping):
            if not isinstance(crs.get("grid_mapping_name"), str) or not all(
                    isinstance(k, str) and NOM_CF.match(k) for k in crs):
                raise ValueError("crs : les attributs d'une projection CF, avec "
                                 "grid_mapping_name !")
        elif isinstance(crs, bool) or not isinstance(crs, numbers.Integral) or not 0 < crs < 10**6:
            raise ValueError("crs doit etre un code EPSG (entier) ou les attributs d'une "
                             "projection CF !")

    def echelle_pour(self, dx):
        """The physical length of one unit of the domain for a grid of step dx (None:
        the coordinates are the domain's)."""
        if self.echelle is not None:
            return float(self.echelle)
        return None if self.maille is None else float(self.maille) / float(dx)

    def pour_la_grille(self, dx):
        """The same units with echelle fixed from a grid of step dx: its zooms on finer
        grids keep the same physical lengths."""
        from dataclasses import replace
        return replace(self, maille=None, echelle=self.echelle_pour(dx))

    def attributs_crs(self):
        """The attributes of the grid-mapping variable, or None without a CRS."""
        if self.crs is None:
            return None
        if isinstance(self.crs, Mapping):
            return dict(self.crs)
        return {"epsg_code": f"EPSG:{int(self.crs)}"}


def attributs_grille(unites=None, dx=None):
    """The attributes of x, of y and of the field, and the global attributes, for the
    units `unites` (an Unites or None) of a grid of step dx."""
    ax, ay, aq, globaux = dict(ATTRIBUTS_X), dict(ATTRIBUTS_Y), dict(ATTRIBUTS_QR), {}
    if unites is None:
        return ax, ay, aq, globaux
    if unites.unite is not None:
        ax["units"] = ay["units"] = unites.unite
    crs = unites.attributs_crs()
    if crs is not None:
        geographique = crs.get("grid_mapping_name") == "latitude_longitude"
        ax["standard_name"] = "longitude" if geographique else "projection_x_coordinate"
        ay["standard_name"] = "latitude" if geographique else "projection_y_coordinate"
        aq["grid_mapping"] = NOM_CRS
    if unites.standard_name is not None:
        aq["standard_name"] = unites.standard_name
    if unites.units is not None:
        aq["units"] = unites.units
    echelle = unites.echelle_pour(dx) if dx is not None else None
    if echelle is not None:
        globaux["cell_size"] = np.float64(float(dx) * echelle)
    return ax, ay, aq, globaux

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
        return {f"{nom}_shape": taille,
                f"{nom}_sha256": hashlib.sha256(a.tobytes("F")).hexdigest()}
    attributs = {}
    if a.size:
        valeurs = a.real.ravel("F").astype(np.float64)
        if nom in ENTREES_ENTIERES and valeurs.size == 1 and valeurs[0] == np.trunc(valeurs[0]) \
                and abs(valeurs[0]) < 2**31:
            valeurs = valeurs.astype(np.int32)
        attributs[nom] = valeurs[0] if valeurs.size == 1 else valeurs
    if a.size == 0 or min(a.shape) > 1:
        attributs[f"{nom}_shape"] = taille
    return attributs


def attributs_provenance(plugin, entrees, graine=None, commande=None, date=None):
    """The global attributes of a file written from one call of `plugin`
    (simuler_cascade or zoomer_cascade) with `entrees`, its inputs in order: the CF
    attributes (Conventions, title, source, history), the toolbox's version, the
    plug-in, the seed (omitted when None), the date (date_created) and every input by
    its name
    (see _attributs_entree: an integer input with a whole value as int32, a matrix's
    size as <name>_shape). `commande` is what history records after the date (by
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
        attributs["seed"] = np.int64(graine)
    attributs["date_created"] = date
    for nom, valeur in zip(noms, entrees):
        attributs.update(_attributs_entree(nom, valeur))
    return attributs


def _origine(attributs):
    # "origine": the name files of earlier versions (and giant stores) give it.
    return attributs["origin"] if "origin" in attributs else attributs["origine"]


def origine_du_fichier(chemin):
    """The origin (x, y) of the grid of a NetCDF or Zarr file written here."""
    chemin = Path(chemin)
    try:
        if chemin.suffix == ".zarr":
            import zarr
            origine = _origine(zarr.open_group(str(chemin), mode="r").attrs)
        else:
            import netCDF4
            with netCDF4.Dataset(chemin) as nc:
                origine = _origine({n: nc.getncattr(n) for n in nc.ncattrs()})
    except (OSError, KeyError, AttributeError, ValueError, RuntimeError) as e:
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
    attributs["origin"] = np.array([ox, oy])
    if parent is not None:
        attributs["parent_file"] = str(parent)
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


# What a writer writes: the fields {name: (array ny x nx, attributes)}, the coordinates
# with their attributes, the global attributes, the seeds of an ensemble (or None) and
# the attributes of the grid mapping (or None).
_Contenu = namedtuple("_Contenu", "champs x y attributs_x attributs_y attributs realisations crs")


def _contenu(champs, x, y, provenance, cadre, parent, origine_parent, unites,
             realisations=None):
    """The content of a file: the grid placed in its parent's frame (and scaled to the
    physical units of `unites`), the fields with the attributes of `unites`."""
    if unites is not None and not isinstance(unites, Unites):
        raise TypeError("unites doit etre un cascade.fichiers.Unites !")
    ox, oy, placement = _placement(cadre, parent, origine_parent)
    dx = provenance.get("dx")
    if unites is not None and unites.maille is not None and dx is None:
        raise ValueError("maille demande le pas dx parmi les entrees de la provenance !")
    ax, ay, aq, globaux = attributs_grille(unites, dx)
    # The field's units, standard name and grid mapping, on every field written.
    propres = {k: v for k, v in aq.items() if k != "long_name"}
    champs = {nom: (valeurs, {**attributs, **propres}) for nom, (valeurs, attributs) in champs.items()}
    x, y = _grille(champs, np.ravel(x) + ox, np.ravel(y) + oy)
    echelle = None if unites is None or dx is None else unites.echelle_pour(dx)
    if echelle is not None:
        x, y = x * echelle, y * echelle
    return _Contenu(champs, x, y, ax, ay, {**provenance, **placement, **globaux},
                    None if realisations is None else list(realisations),
                    None if unites is None else unites.attributs_crs())


def est_un_fichier_a_nous(chemin):
    """Whether `chemin` is a NetCDF file written by cascade (Python or Octave)."""
    import netCDF4
    try:
        with netCDF4.Dataset(chemin, "r") as nc:
            source = nc.getncattr("source") if "source" in nc.ncattrs() else ""
    except (OSError, RuntimeError, ValueError):
        return False
    return isinstance(source, str) and source.startswith("cascade ")


def est_un_store_a_nous(chemin):
    """Whether `chemin` is a complete Zarr store of these writers holding nothing else."""
    return ecriture_sure.dossier_a_nous(chemin, {ECRIVAIN_ZARR})


def est_un_npy(chemin):
    """Whether `chemin` is a .npy or .npz file (the arrays a realisation or an ensemble
    writes beside its NetCDF and Zarr files)."""
    try:
        with open(chemin, "rb") as f:
            debut = f.read(6)
    except OSError:
        return False
    return debut == b"\x93NUMPY" or debut[:4] == b"PK\x03\x04"


def est_un_png(chemin):
    """Whether `chemin` is a PNG image."""
    try:
        with open(chemin, "rb") as f:
            return f.read(8) == b"\x89PNG\r\n\x1a\n"
    except OSError:
        return False


def ecrire_npz(f, **tableaux):
    """The arrays as a .npz archive in the binary file f (as numpy.savez, uncompressed),
    closed even when the writing fails."""
    import zipfile
    with zipfile.ZipFile(f, "w", zipfile.ZIP_STORED, allowZip64=True) as archive:
        for nom, valeurs in tableaux.items():
            with archive.open(nom + ".npy", "w", force_zip64=True) as membre:
                np.lib.format.write_array(membre, np.asanyarray(valeurs), allow_pickle=False)


def ecrire_octets(chemin, ecrire, est_a_nous):
    """ecrire(f), f a binary file open under a temporary name beside `chemin`, which
    it replaces at the end (as _ecrire_a_cote): a file that est_a_nous does not
    recognise is refused."""
    def remplir(temporaire):
        with open(temporaire, "wb") as f:
            ecrire(f)
    return _ecrire_a_cote(chemin, remplir, est_a_nous, dossier=False)


def _ecrire_a_cote(chemin, remplir, est_a_nous, dossier):
    """remplir(temporary path) under a temporary name beside chemin, renamed over it
    at the end (ecriture_sure.ecrire_a_cote); the errors of the writing itself (a full
    disk) as one OSError that names chemin."""
    with ecriture_sure.ecrire_a_cote(chemin, est_a_nous, dossier) as temporaire:
        try:
            remplir(temporaire)
        except ecriture_sure.CibleRefusee:
            raise
        except (OSError, RuntimeError) as e:   # netCDF4 raises RuntimeError("NetCDF: HDF error")
            raison = getattr(e, "strerror", None) or str(e)
            raise OSError(getattr(e, "errno", None) or 5,
                          f"impossible d'ecrire {chemin} : {raison} (disque plein ?)") from None
    return chemin


# NetCDF files whose writing failed in this process: the HDF5 library may then crash
# when the process exits (its clean-up of a file it could not close), which the
# command line avoids by leaving without that clean-up.
echecs_netcdf = 0


def _ecrire_champs_netcdf(chemin, contenu):
    """NetCDF-4 file of the content: x and y, the seeds of an ensemble as the variable
    graine(realisation), the grid mapping, the fields; written beside and renamed."""
    import netCDF4

    def remplir(temporaire):
        x, y = contenu.x, contenu.y
        with netCDF4.Dataset(temporaire, "w", format="NETCDF4") as nc:
            nc.setncatts(contenu.attributs)
            nc.createDimension("x", x.size)
            nc.createDimension("y", y.size)
            for nom, valeurs, attributs in (("x", x, contenu.attributs_x),
                                            ("y", y, contenu.attributs_y)):
                v = nc.createVariable(nom, "f8", (nom,), fill_value=False)
                v.setncatts(attributs)
                v[:] = valeurs
            if contenu.realisations is not None:
                nc.createDimension("realisation", len(contenu.realisations))
                v = nc.createVariable("graine", "i8", ("realisation",), fill_value=False)
                v.setncatts({"long_name": "seed of each realisation", "units": "1"})
                v[:] = np.asarray(contenu.realisations, np.int64)
            if contenu.crs is not None:
                v = nc.createVariable(NOM_CRS, "i4", (), fill_value=False)
                v.setncatts(contenu.crs)
                v.assignValue(0)
            for nom, (valeurs, attributs) in contenu.champs.items():
                v = nc.createVariable(nom, "f8", ("y", "x"), fill_value=False)
                v.setncatts(attributs)
                for lignes in _blocs_de_lignes(y.size, x.size):
                    v[lignes, :] = valeurs[lignes, :]
    try:
        return _ecrire_a_cote(chemin, remplir, est_un_fichier_a_nous, dossier=False)
    except OSError as e:
        if not isinstance(e, ecriture_sure.CibleRefusee):
            global echecs_netcdf
            echecs_netcdf += 1
        raise


def _pour_json(valeur):
    if isinstance(valeur, np.ndarray):
        return [_pour_json(v) for v in valeur.tolist()]
    if isinstance(valeur, np.generic):
        return valeur.item()
    return valeur


# What a missing chunk reads as: NaN for the reals, -1 (no seed) for the seeds.
REMPLISSAGE_REEL = float("nan")
REMPLISSAGE_GRAINE = -1


def _ecrire_champs_zarr(chemin, contenu, morceau=1024):
    """The same content as _ecrire_champs_netcdf in a Zarr group, each field stored in
    morceau x morceau chunks written a row of chunks at a time; metadata consolidated.
    Dimension names follow the convention xarray reads (_ARRAY_DIMENSIONS). A missing
    chunk reads as NaN (a seed's as -1), never as uninitialised memory. The store is
    marked as ours from its creation (ecriture_sure.MARQUE)."""
    import zarr
    morceau = max(1, int(morceau))

    def remplir(temporaire):
        x, y = contenu.x, contenu.y
        groupe = zarr.open_group(str(temporaire), mode="w")
        ecriture_sure.marquer_dossier(temporaire, ECRIVAIN_ZARR)
        groupe.attrs.update({k: _pour_json(v) for k, v in contenu.attributs.items()})

        def tableau(nom, dimensions, attributs_tableau, fill_value=REMPLISSAGE_REEL, **options):
            t = groupe.create_dataset(nom, fill_value=fill_value, **options)
            t.attrs.update({"_ARRAY_DIMENSIONS": list(dimensions),
                            **{k: _pour_json(v) for k, v in attributs_tableau.items()}})
            return t

        tableau("x", ("x",), contenu.attributs_x, data=x)
        tableau("y", ("y",), contenu.attributs_y, data=y)
        if contenu.realisations is not None:
            tableau("graine", ("realisation",), {"long_name": "seed of each realisation",
                                                  "units": "1"},
                    fill_value=REMPLISSAGE_GRAINE,
                    data=np.asarray(contenu.realisations, np.int64))
        if contenu.crs is not None:
            tableau(NOM_CRS, (), contenu.crs, fill_value=0, data=np.int32(0))
        for nom, (valeurs, attributs_champ) in contenu.champs.items():
            t = tableau(nom, ("y", "x"), attributs_champ, shape=(y.size, x.size), dtype="f8",
                        chunks=(min(morceau, max(y.size, 1)), min(morceau, max(x.size, 1))))
            for debut in range(0, y.size, morceau):
                lignes = slice(debut, min(y.size, debut + morceau))
                t[lignes, :] = valeurs[lignes, :]
        zarr.consolidate_metadata(groupe.store)
        ecriture_sure.sceller_dossier(temporaire, ECRIVAIN_ZARR)
    return _ecrire_a_cote(chemin, remplir, est_un_store_a_nous, dossier=True)


_REGLE_DES_ECRIVAINS = """
    A path that holds anything but an earlier output of these writers is refused
    (ecriture_sure.CibleRefusee, a FileExistsError), as is a symbolic link; a missing
    folder raises FileNotFoundError. The content is written under a temporary name
    beside `chemin` and renamed over it at the end: an error, a full disk (OSError) or
    an interruption leaves `chemin` as it was."""


def ecrire_netcdf(chemin, Qr, x, y, provenance, cadre=None, parent=None, origine_parent=None,
                  unites=None):
    """Writes the field Qr (ny x nx) on its node coordinates x (nx) and y (ny) as a
    NetCDF-4 file following the CF conventions 1.8: variables x, y and Qr(y, x), the
    global attributes of `provenance` (attributs_provenance), then `origin`, the grid's
    origin (in the domain's units) added to x and y. A zoom gives its frame `cadre`
    (x, y, width, height, in its parent's coordinates): its corner is added and the
    frame recorded. `parent`, the parent's file, is recorded as `parent_file`; when it
    is a NetCDF (.nc) or Zarr (.zarr) file written here, its own origin is added too,
    unless `origine_parent` gives the parent's origin. `unites` (Unites) gives the
    physical cell size and unit (the coordinates are then physical, the cell size
    recorded as `cell_size`), a CRS (the variable crs, named by Qr's grid_mapping), and
    the field's standard_name and units. Returns `chemin`.""" + _REGLE_DES_ECRIVAINS
    return _ecrire_champs_netcdf(chemin, _contenu({"Qr": (Qr, ATTRIBUTS_QR)}, x, y, provenance,
                                                  cadre, parent, origine_parent, unites))


def ecrire_zarr(chemin, Qr, x, y, provenance, cadre=None, parent=None, morceau=1024,
                origine_parent=None, unites=None):
    """The same content as ecrire_netcdf in a Zarr (version 2) group at `chemin`, the
    field in morceau x morceau chunks written one row of chunks at a time, so that no
    second copy of the field is held. Readable by zarr and by xarray.open_zarr; a
    missing chunk reads as NaN.""" + _REGLE_DES_ECRIVAINS
    return _ecrire_champs_zarr(chemin, _contenu({"Qr": (Qr, ATTRIBUTS_QR)}, x, y, provenance,
                                                cadre, parent, origine_parent, unites),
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
                                       "units": "1"}),
        "variance": (stats["variance"], {"long_name": "variance of Qr over the realisations "
                                                      "(sum of squared deviations / (count - 1))",
                                         "units": "1"}),
    }
    for cle, valeurs in stats.items():
        if cle.startswith("moment_"):
            q = float(cle[len("moment_"):])
            champs[nom_moment(q)] = (valeurs, {
                "long_name": f"mean of Qr**{q:g} over the realisations",
                "units": "1", "order": q})
    return champs


def _attributs_statistiques(provenance, stats):
    attributs = {**provenance, "title": TITRE_STATISTIQUES,
                 "realisations": np.int64(stats["nombre"])}
    attributs.pop("seed", None)
    return attributs


def ecrire_statistiques_netcdf(chemin, stats, graines, x, y, provenance, cadre=None, parent=None,
                               unites=None):
    """The statistics of an ensemble (ensemble.resume) as NetCDF: moyenne, variance and
    moment_<q>(y, x), the seeds as graine(realisation), the grid and attributes as
    ecrire_netcdf (without a seed of its own, with the count `realisations`); `unites`
    places the grid (its field units are not applied to the statistics)."""
    return _ecrire_champs_netcdf(chemin, _contenu_statistiques(stats, graines, x, y, provenance,
                                                               cadre, parent, unites))


def _contenu_statistiques(stats, graines, x, y, provenance, cadre, parent, unites):
    if unites is not None:
        unites = Unites(maille=unites.maille, echelle=unites.echelle, unite=unites.unite,
                        crs=unites.crs)
    return _contenu(champs_statistiques(stats), x, y, _attributs_statistiques(provenance, stats),
                    cadre, parent, None, unites, realisations=graines)


def ecrire_statistiques_zarr(chemin, stats, graines, x, y, provenance, cadre=None, parent=None,
                             morceau=1024, unites=None):
    """The same as ecrire_statistiques_netcdf in a Zarr group (as ecrire_zarr)."""
    return _ecrire_champs_zarr(chemin, _contenu_statistiques(stats, graines, x, y, provenance,
                                                             cadre, parent, unites),
                               morceau=morceau)
