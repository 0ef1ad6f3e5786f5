"""Downscaling of a coarse field with desagreger_champ, as an xarray.DataArray.

    F = cascade.desagreger(C, 16, 1, [-0.05, 0.1, 1], 2, graine=7, membres=20)

C is a DataArray with dimensions y and x (and time, when given) whose coordinates are
the coarse cells' centres on a regular grid, or an array ny x nx (x T) with the cell
side D. The result has the fine cells' centres as coordinates, worked out from the
coarse ones, the coarse field's other coordinates and attributes, CF attributes and
the provenance of the call.
"""
import contextvars
import os
from concurrent.futures import ThreadPoolExecutor
from typing import Optional, Sequence

import numpy as np

from . import _plugins, fichiers
from ._version import __version__
from .ensemble import coeurs_disponibles

CONSERVATIONS = ("cellule", "lisse", "globale")
TITRE = "Champ desagrege par desagreger_champ"
# The inputs recorded in the provenance, by name, as the plug-in takes them.
NOMS_ENTREES = ("D", "facteur", "type_loi", "parametres_loi", "motif", "angle", "forme",
                "graine", "conservation", "poids", "r_max")
# Members run at once when the process's threads leave each call at least this many:
# on 15 cores, two members sharing them made more members a second than one after
# another on all of them (the parts of a call that few threads share overlap). A
# member's bytes do not depend on its thread count.
FILS_PAR_MEMBRE_MIN = 6


def _pas(coordonnee, nom):
    """The step of a regular coordinate (its sign kept), None for a single value."""
    c = np.asarray(coordonnee, np.float64)
    if c.size < 2:
        return None
    pas = np.diff(c)
    if not np.allclose(pas, pas[0], rtol=1e-9, atol=0.0):
        raise ValueError(f"la coordonnee {nom} doit etre reguliere pour deduire D !")
    return float(pas[0])


def coordonnees_fines(centres, pas, facteur):
    """The fine cells' centres of coarse centres spaced pas apart: each coarse cell
    [c - pas/2, c + pas/2] cut into facteur cells of pas/facteur, in the same order."""
    c = np.asarray(centres, np.float64)
    k = (np.arange(facteur) + 0.5) / facteur - 0.5
    return (c[:, None] + k[None, :] * pas).ravel()


def _code_conservation(conservation):
    if conservation is None:
        return []
    if conservation not in CONSERVATIONS:
        raise ValueError(f"conservation doit valoir {', '.join(CONSERVATIONS)} !")
    return CONSERVATIONS.index(conservation) + 1


def desagreger_tableau(C, D, facteur, type_loi, parametres_loi, motif, angle=0, forme=None,
                       *, graine, conservation=None, poids=None, r_max=None, fils=None):
    """The plug-in's call on arrays: C ny x nx or ny x nx x T. Returns the fine field
    (ny·facteur) x (nx·facteur) (x T) as a NumPy array and the law's parameters used
    [a, b, densite] (fitted from C when parametres_loi is None). fils: the call's own
    thread count (None: CASCADE_THREADS or the cores)."""
    C = np.asarray(C, np.float64)
    entrees = [C, D, facteur, type_loi, [] if parametres_loi is None else parametres_loi, motif,
               angle, [] if forme is None else forme, graine, _code_conservation(conservation),
               [] if poids is None else poids, [] if r_max is None else r_max]
    F, parametres = _plugins.appeler("desagreger_champ", entrees, 2, fils=fils)
    if C.ndim == 3:
        F = F.reshape(F.shape[0], F.shape[1] // C.shape[2], C.shape[2], order="F")
    return F, np.ravel(parametres)


def partage_des_fils(membres, environnement=None):
    """(members at once, threads of each call) for membres members: the process's
    threads (CASCADE_THREADS, else the cores of its CPU set) shared among as many calls
    as leave each one FILS_PAR_MEMBRE_MIN threads, at most membres. (1, None), one
    member after another on the environment's own setting, when that leaves no room for
    two, or when CASCADE_THREADS is not a decimal integer or CASCADE_CHEMIN is set to
    another path than parallele (the plug-in then judges them and says so)."""
    environnement = os.environ if environnement is None else environnement
    texte = environnement.get(_plugins.VARIABLE_FILS)
    if environnement.get("CASCADE_CHEMIN", "parallele") != "parallele":
        return 1, None
    if texte is None:
        fils = coeurs_disponibles()
    elif texte.isascii() and texte.isdigit() and int(texte) > 0:
        fils = int(texte)
    else:
        return 1, None
    a_la_fois = min(int(membres), fils // FILS_PAR_MEMBRE_MIN)
    if a_la_fois < 2:
        return 1, None
    return a_la_fois, fils // a_la_fois


def _membres(forme, graines, appel, premier=None):
    """The members' fields, dims (membre,) + forme: member m is appel(graines[m], fils)
    (member 0 premier when given), run as partage_des_fils says, each written into its
    slot as it ends (each slot laid out as the plug-in's output, so the copy is
    straight)."""
    n = len(forme)
    F = np.empty((len(graines),) + tuple(forme)[::-1]).transpose(0, *range(n, 0, -1))
    restants = range(len(graines))
    if premier is not None:
        F[0] = premier
        restants = range(1, len(graines))
    a_la_fois, fils = partage_des_fils(len(restants))

    def membre(m):
        F[m] = appel(graines[m], fils)

    if a_la_fois < 2:
        for m in restants:
            membre(m)
        return F
    with ThreadPoolExecutor(a_la_fois) as executeur:
        # Each task in a copy of the caller's context (silence() and the like).
        taches = [executeur.submit(contextvars.copy_context().run, membre, m) for m in restants]
        for t in taches:
            t.result()
    return F


def provenance(entrees, graines, date=None):
    """The global attributes of a downscaled field: CF attributes, the toolbox's
    version, the plug-in, every input by name and the members' seeds."""
    date = fichiers.date_utc() if date is None else date
    attributs = {"Conventions": fichiers.CONVENTIONS, "title": TITRE,
                 "source": f"cascade {__version__}, desagreger_champ",
                 "history": f"{date} desagreger_champ", "version": __version__,
                 "plugin": "desagreger_champ", "date_created": date,
                 "seeds": np.asarray(graines, np.int64)}
    for nom, valeur in zip(NOMS_ENTREES, entrees):
        if nom == "graine" or valeur is None:
            continue
        if nom == "conservation":
            attributs[nom] = valeur
            continue
        attributs.update(fichiers._attributs_entree(nom, valeur))
    return attributs


def desagreger(C, facteur: int, type_loi: int = 1, parametres_loi: Optional[Sequence[float]] = None,
               motif: int = 2, angle: int = 0, forme=None, *, graine: int, D: Optional[float] = None,
               conservation: str = "cellule", poids=None, r_max: Optional[float] = None,
               membres: Optional[int] = None):
    """Downscales the coarse field C by facteur with desagreger_champ: an
    xarray.DataArray of the fine field, dims (membre,) (time,) y, x.

    C: an xarray.DataArray with dims y and x (and time) whose coordinates are the
    cells' centres on a regular grid (D is then their step unless given), its other
    coordinates and attributes carried through; or an array ny x nx (x T), D then
    required. parametres_loi None fits the law from C. graine is the seed; with
    membres=N, member m has the seed graine + m, recorded in the coordinate graine of
    the dimension membre; the members run several at once when the threads allow it
    (partage_des_fils), with the bytes of one after another. conservation 'cellule', 'lisse' or 'globale'. poids a fine
    weight field (ny·facteur) x (nx·facteur), r_max the largest pulse (default 16 D).

    Example:

        >>> F = cascade.desagreger(np.array([[1., 2.], [0., 4.]]), 4, 1, [-0.05, 0.1, 1], 2,
        ...                        graine=7, D=1.0, membres=2)
        >>> F.dims, F.shape, [float(v) for v in F.x[:2]]
        (('membre', 'y', 'x'), (2, 8, 8), [0.125, 0.375])
        >>> round(float(F[0, :4, :4].mean()), 12)
        1.0
    """
    import xarray as xr
    facteur = int(facteur)
    attributs_variable, nom, coordonnees_autres = {}, "F", {}
    attributs_xy = {"x": dict(fichiers.ATTRIBUTS_X), "y": dict(fichiers.ATTRIBUTS_Y)}
    if isinstance(C, xr.DataArray):
        if not {"y", "x"} <= set(C.dims) or not set(C.dims) <= {"y", "x", "time"}:
            raise ValueError("C doit avoir les dimensions y et x (et time) !")
        dims = ("y", "x", "time") if "time" in C.dims else ("y", "x")
        C = C.transpose(*dims)
        y = C["y"].values if "y" in C.coords else (np.arange(C.sizes["y"]) + 0.5) * (D or 1.0)
        x = C["x"].values if "x" in C.coords else (np.arange(C.sizes["x"]) + 0.5) * (D or 1.0)
        pas_x, pas_y = _pas(x, "x"), _pas(y, "y")
        if D is None:
            pas = [abs(p) for p in (pas_x, pas_y) if p is not None]
            if not pas:
                raise ValueError("D est requis pour un champ d'une seule cellule !")
            if len(pas) == 2 and not np.isclose(pas[0], pas[1], rtol=1e-9):
                raise ValueError("les cellules de C doivent etre carrees (pas de x et de y egaux) !")
            D = pas[0]
        pas_x = pas_x if pas_x is not None else D
        pas_y = pas_y if pas_y is not None else D
        temps = C["time"].values if "time" in C.dims and "time" in C.coords else None
        attributs_variable = dict(C.attrs)
        nom = C.name or nom
        coordonnees_autres = {k: v for k, v in C.coords.items() if not set(v.dims) & {"y", "x"}}
        for a in ("x", "y"):
            if a in C.coords and C[a].attrs:
                attributs_xy[a] = dict(C[a].attrs)
        valeurs = C.values
    else:
        valeurs = np.asarray(C, np.float64)
        if D is None:
            raise ValueError("D est requis quand C n'est pas un DataArray !")
        pas_x = pas_y = float(D)
        y = (np.arange(valeurs.shape[0]) + 0.5) * D
        x = (np.arange(valeurs.shape[1]) + 0.5) * D
        temps = np.arange(valeurs.shape[2]) if valeurs.ndim == 3 else None
    if membres is not None and int(membres) < 1:
        raise ValueError("membres doit etre un entier >= 1 !")
    graines = [graine] if membres is None else [graine + m for m in range(int(membres))]
    # The law is fitted once, with the first member; the others take its parameters
    # (the same bytes as fitting again). The members may run at once (partage_des_fils).
    ajustee = parametres_loi is None

    def membre(g, fils=None):
        return desagreger_tableau(valeurs, D, facteur, type_loi, parametres_loi, motif, angle,
                                  forme, graine=g, conservation=conservation, poids=poids,
                                  r_max=r_max, fils=fils)

    F = None
    if membres is None or ajustee:
        F, parametres_utilises = membre(graines[0])
        if ajustee:
            parametres_loi = [float(v) for v in parametres_utilises]
    if membres is not None:
        forme_fine = (valeurs.shape[0] * facteur, valeurs.shape[1] * facteur) + valeurs.shape[2:]
        F = _membres(forme_fine, graines, lambda g, fils: membre(g, fils)[0], F)
    # To (membre,) (time,) y, x.
    if valeurs.ndim == 3:
        F = np.moveaxis(F, -1, -3)
    dims = (("membre",) if membres is not None else ()) + (("time",) if valeurs.ndim == 3 else ()) + ("y", "x")
    coords = {"y": coordonnees_fines(y, pas_y, facteur), "x": coordonnees_fines(x, pas_x, facteur)}
    if valeurs.ndim == 3:
        coords["time"] = temps
    if membres is not None:
        coords["membre"] = np.arange(int(membres))
        coords["graine"] = ("membre", np.asarray(graines, np.int64))
    coords.update(coordonnees_autres)
    entrees = [D, facteur, type_loi, parametres_loi, motif, angle, forme, graine, conservation,
               poids, r_max]
    attributs = {**provenance(entrees, graines), **attributs_variable}
    attributs["parametres_loi_ajustes"] = np.int32(1 if ajustee else 0)
    attributs.setdefault("long_name", "downscaled field: the cascade's point value at each fine "
                                      "cell's centre, block means kept as the mode says")
    resultat = xr.DataArray(F, dims=dims, coords=coords, name=nom, attrs=attributs)
    for a in ("x", "y"):
        resultat[a].attrs.update(attributs_xy[a])
    return resultat
