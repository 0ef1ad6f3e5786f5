"""The plug-ins with Python signatures: the inputs by name, in order or as keywords,
with type hints; several results as named tuples, the grid's coordinates as 1-D
vectors.

    >>> import cascade
    >>> s = cascade.simuler(x_max=1, y_max=1, r_min=0.05, dx=1/32, type_loi=1,
    ...                     parametres_loi=[0, 0.1, 1], motif=2, graine=42)
    >>> z = cascade.zoomer(cadre=[0.25, 0.25, 0.5, 0.5], dx=1/64, r_min=0.02, r_min_prec=0.05,
    ...                    tirages=s.tirages, zones=s.zones, graine=43)
    nombre de points tires : 372
    >>> z.Qr.shape, z.x[:3]
    ((33, 33), array([0.      , 0.015625, 0.03125 ]))

Each function calls its plug-in once, through the same modules as the positional
functions (cascade.simuler_cascade, ...), and returns the plug-in's own arrays as they
are: nothing is copied. A refusal raises cascade.CascadeError with the message Octave
shows; a warning comes as cascade.CascadeWarning.
"""
from typing import NamedTuple, Optional

import numpy as np
from numpy.typing import ArrayLike

from . import _lois, _plugins

#: The multiplier laws by number, from the toolbox's law records: each a dict with nom,
#: parametres (the names of [a, b, densite], None for a b the law does not read), mots
#: and mots_par_impulsion (how its multipliers take their words from the stream) and
#: mu_lie (whether the fit ties a free a to b by default).
LOIS = {loi["numero"]: loi for loi in _lois.LOIS}

__all__ = ["ResultatSimulation", "ResultatComposition", "EtatDepile", "PlageGrise",
           "simuler", "fenetre", "zoomer", "decouper", "inserer", "empiler", "depiler", "convertir",
           "plage_grise", "masquer", "tracer", "Theorie", "theorie", "theorie_zones",
           "Analyse", "analyser", "Ajustement", "ajuster"]


class ResultatSimulation(NamedTuple):
    """The results of a simulation or a zoom."""
    Qr: np.ndarray       #: the field, ny x nx: Qr[j, i] at node (x[i], y[j])
    tirages: np.ndarray  #: the draw matrix, 6 x n, one pulse per column
    zones: np.ndarray    #: the zone list, 1 x L
    x: np.ndarray        #: the nx node abscissae i*dx (frame coordinates for a zoom)
    y: np.ndarray        #: the ny node ordinates j*dx


class ResultatComposition(NamedTuple):
    """The draw matrix and zone list of a cut or composed simulation."""
    tirages: np.ndarray
    zones: np.ndarray


class EtatDepile(NamedTuple):
    """A state popped from the stack file, with the stack's new index table."""
    table_pile: np.ndarray
    Qr: np.ndarray
    tirages: np.ndarray
    scalaires: tuple  #: the six scalars pushed with the state, as floats
    zones: np.ndarray


class PlageGrise(NamedTuple):
    """The smallest and largest grey level of an image inside a frame."""
    gmin: float
    gmax: float


class Theorie(NamedTuple):
    """The statistics of a simulation's field (one row per zone for a zone list)."""
    K: np.ndarray          #: K(q), E[Qr^q] ∝ r_min^(-K(q)), one column per order
    lambda_: np.ndarray    #: pulses per unit of ln(1/r) covering a point
    moments: np.ndarray    #: exact E[Qr^q] (limit r_min^(-K(q)) for a zone list)
    qD: np.ndarray         #: order of divergence of box averages' moments
    qs: np.ndarray         #: order beyond which the ensemble cannot estimate them
    gamma: np.ndarray      #: singularity of order q, Kn'(q)
    c: np.ndarray          #: its codimension c(gamma(q))
    universel: np.ndarray  #: [alpha, C1]: alpha 2 for law 1, the law's own for law 4, NaN otherwise
    normalisation: np.ndarray  #: [L, K] of the law
    facteur_zoom: np.ndarray   #: divide a zoom's field by it to bring its mean to 1
    xi: np.ndarray         #: structure-function exponents q·H - Kn(q) of the field integrated by H (NaN unless 0 < H < 1)
    beta: np.ndarray       #: its spectral slope 1 + 2H - Kn(2)
    xi_haar: np.ndarray    #: its Haar fluctuations' exponents q·H - Kn(q), -1 < H < 1


# How the outputs the plug-ins' help texts name become the fields of the named tuples.
CORRESPONDANCES = {
    "zoomer_cascade": "T is tirages, Z is zones",
    "simuler_cascade": "T is tirages, Z is zones",
    "simuler_fenetre": "T is tirages, Z is zones",
    "pile_etats": "pile is table_pile, T is tirages, Z is zones, s1 to s6 are scalaires",
    "theorie_cascade": "lambda is lambda_, facteur is facteur_zoom",
    "analyser_champ": "M is moments, l is echelles, alpha_C1 is alpha, erreur_alpha, C1 and "
                      "erreur_C1, beta is beta, erreur_beta and beta_theorique, S_haar is "
                      "moments_haar, xi_haar is xi_haar and erreur_xi_haar, S_increments is "
                      "moments_increments, xi_increments is xi_increments and "
                      "erreur_xi_increments, H is H and erreur_H",
    "ajuster_cascade": "residu (1 x 3) is residu, seuil_residu and ddl, qD_qs is qD and qs, "
                       "H is H and erreur_H",
}


def _avec_aide(nom, correspondance=True):
    """Appends the plug-in's help text to the function's docstring, after the fields of
    the named tuple it returns and how the plug-in's outputs map to them."""
    def decorer(fonction):
        if fonction.__doc__ is None:
            return fonction
        resultat = fonction.__annotations__.get("return")
        if correspondance and hasattr(resultat, "_fields"):
            fonction.__doc__ += (f"\n    Returns a {resultat.__name__} (a named tuple) with the "
                                 f"fields {', '.join(resultat._fields)}")
            if nom in CORRESPONDANCES:
                fonction.__doc__ += f"; of the outputs below, {CORRESPONDANCES[nom]}"
            fonction.__doc__ += ".\n"
        fonction.__doc__ += f"\n    Help of the plug-in {nom}:\n\n" + _plugins._aide(nom)
        return fonction
    return decorer


def _avertir(message, identifiant):
    import warnings
    warnings.warn(_plugins.CascadeWarning(message, identifiant), stacklevel=3)


def avertissements_grille(r_min, dx, largeur=None, hauteur=None):
    """The warnings a simulation or a zoom with these inputs deserves, for a result
    that is plainly not what a user meant (the call is made all the same): r_min below half
    dx (r_min and dx swapped?), a grid of a single node (dx larger than the domain).
    Inputs the plug-in refuses give none."""
    try:
        r_min, dx = float(np.ravel(r_min)[0]), float(np.ravel(dx)[0])
    except (TypeError, ValueError, IndexError):
        return []
    try:
        largeur, hauteur = float(np.ravel(largeur)[0]), float(np.ravel(hauteur)[0])
    except (TypeError, ValueError, IndexError):
        largeur = hauteur = None
    if largeur is not None and dx > 0 and 0 < largeur < dx and 0 < hauteur < dx:
        return [f"dx ({dx:g}) est plus grand que le domaine ({largeur:g} x {hauteur:g}) : "
                "le champ n'a qu'un noeud"]
    if 0 < r_min < dx / 2:
        return [f"r_min ({r_min:g}) est plus petit que la moitie du pas dx ({dx:g}) : les "
                "impulsions plus petites qu'une maille ne couvrent presque aucun noeud "
                "(r_min et dx sont-ils inverses ?)"]
    return []


def avertissement_r_min_prec(r_min_prec, tirages):
    """The warning a zoom deserves when its r_min_prec does not match its draws:
    pulses already drawn smaller than r_min_prec would have their sizes drawn twice
    (None when it matches, or when the inputs are refused anyway)."""
    try:
        r_min_prec = float(np.ravel(r_min_prec)[0])
        t = np.asarray(tirages, np.float64)
        tailles = t[2, :] if t.ndim == 2 and t.shape[0] == 6 else np.empty(0)
    except (TypeError, ValueError, IndexError):
        return None
    if tailles.size == 0 or not np.isfinite(tailles).all():
        return None
    plus_petite = float(tailles.min())
    if plus_petite < r_min_prec * (1 - 1e-9):
        return (f"r_min_prec ({r_min_prec:g}) ne correspond pas aux tirages : des impulsions de "
                f"taille {plus_petite:g} < r_min_prec y sont deja, et les tailles de "
                f"[{plus_petite:g}, {r_min_prec:g}) seraient tirees deux fois (r_min_prec doit "
                "etre le r_min de la simulation zoomee)")
    return None


def _simulation(sorties):
    Qr, tirages, zones, x, y = sorties
    return ResultatSimulation(Qr, tirages, zones, x.reshape(-1), y.reshape(-1))


@_avec_aide("simuler_cascade")
def simuler(x_max: float, y_max: float, r_min: float, dx: float, type_loi: int,
            parametres_loi: ArrayLike, motif: int, angle: int = 0,
            forme: Optional[ArrayLike] = None, *, graine: Optional[int] = None,
            H: Optional[float] = None) -> ResultatSimulation:
    """Simulates a cascade field over [0, x_max] x [0, y_max] on the nodes (i*dx, j*dx),
    with pulse sizes from r_min to 1, multipliers of law type_loi with parametres_loi
    [a, b, densite] (see LOIS): 1 log-normal [mu sigma2 densite], sigma2 >= 0; 2 power
    of a uniform [Temp (ignored) densite], Temp > 0; 3 constant [W0 (ignored) densite],
    0 <= W0 < 1; 4 log-stable [alpha C densite], 0 < alpha <= 2 and C >= 0: W = exp(Y),
    Y alpha-stable totally skewed to the left, ln E[W^q] = C (q^alpha - q)/(alpha - 1)
    for q >= 0 (C q ln q at alpha = 1); densite > 0. The pulses have the shape motif
    (1 to 8); forme is the shape data of motifs 5 to 8. graine seeds the call
    (CASCADE_GRAINE during the call), so that it depends on its inputs and its seed
    alone; None seeds from the clock.
    With H (-1 < H < 1), Qr is the simulated field integrated by integrer_champ(Qr, H, dx)
    (mirrored borders; H is checked before the simulation).
    Returns (Qr, tirages, zones, x, y). Warns (CascadeWarning, identifiant
    "cascade:grille") when r_min is below dx / 2 (swapped?) or when the grid is a single
    node (dx larger than the domain).

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, type_loi=1, parametres_loi=[0, 0.1, 1],
        ...                     motif=2, graine=42)
        >>> s.Qr.shape, s.x.shape, s.tirages.shape[0]
        ((33, 33), (33,), 6)
    """
    entrees = [x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle]
    if forme is not None:
        entrees.append(forme)
    if H is not None:
        verifier_H(H)
    sorties = _plugins.appeler("simuler_cascade", entrees, 5, graine)
    if H is not None:
        sorties[0] = integrer_simulation(sorties[0], H, dx)
    resultat = _simulation(sorties)
    for message in avertissements_grille(r_min, dx, x_max, y_max):
        _avertir(message, "cascade:grille")
    return resultat


def verifier_H(H):
    """Refuses H as integrer_champ does (its message), before anything is simulated."""
    _plugins.appeler("integrer_champ", [np.zeros((2, 2)), H], 1)


def integrer_simulation(Qr, H, dx):
    """A simulated field integrated by H on its grid step, its borders mirrored."""
    return _plugins.appeler("integrer_champ", [Qr, H, dx], 1)[0]


@_avec_aide("simuler_fenetre")
def fenetre(fenetre: ArrayLike, x_max: float, y_max: float, r_min: float, dx: float,
            type_loi: int, parametres_loi: ArrayLike, motif: int, angle: int = 0,
            forme: Optional[ArrayLike] = None, *, graine: int) -> ResultatSimulation:
    """The window fenetre = [c, l, nc, nl] (first column and row, 1-based, then the
    numbers of columns and rows) of the field that simuler makes with the same inputs
    and the seed graine, without the rest of the field. graine is required (the
    plug-in's second input): windows computed apart are then those of one field. Qr is
    the block Qr[l-1:l-1+nl, c-1:c-1+nc] of the whole field, tirages the whole draw
    matrix's columns that reach it, zones the whole zone list, x and y the window's
    node rows. Returns (Qr, tirages, zones, x, y).

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> w = cascade.fenetre([5, 9, 8, 4], 1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> w.Qr.shape, bool((w.Qr == s.Qr[8:12, 4:12]).all()), bool(w.x[0] == s.x[4])
        ((4, 8), True, True)
    """
    entrees = [fenetre, graine, x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle]
    if forme is not None:
        entrees.append(forme)
    return _simulation(_plugins.appeler("simuler_fenetre", entrees, 5))


@_avec_aide("zoomer_cascade")
def zoomer(cadre: ArrayLike, dx: float, r_min: float, r_min_prec: float, tirages: ArrayLike,
           zones: ArrayLike, *, graine: Optional[int] = None, silencieux: bool = False
           ) -> ResultatSimulation:
    """Refines the frame cadre = [x, y, largeur, hauteur] of a simulation (its draw
    matrix tirages and zone list zones, its smallest pulse size r_min_prec) down to the
    pulse size r_min, on a grid of step dx whose origin is the frame's lower-left
    corner. Prints the plug-in's line "nombre de points tires : N" unless silencieux.
    graine as for simuler. Returns (Qr, tirages, zones, x, y), x and y in frame
    coordinates. Warns (CascadeWarning) when r_min_prec does not match the draws (some
    are smaller), when r_min is below dx / 2 or when the grid is a single node.

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> z = cascade.zoomer([0.25, 0.25, 0.5, 0.5], 1/64, 0.02, 0.05, s.tirages, s.zones,
        ...                    graine=43)
        nombre de points tires : 372
        >>> z.Qr.shape
        (33, 33)
    """
    resultat = _simulation(_plugins.appeler(
        "zoomer_cascade", [cadre, dx, r_min, r_min_prec, tirages, zones], 5, graine, silencieux))
    c = np.ravel(np.asarray(cadre, np.float64))
    messages = avertissements_grille(r_min, dx, *(c[2:4] if c.size == 4 else (None, None)))
    avertissement = avertissement_r_min_prec(r_min_prec, tirages)
    for message in messages + ([avertissement] if avertissement else []):
        _avertir(message, "cascade:grille")
    return resultat


@_avec_aide("composer_zones")
def decouper(tirages: ArrayLike, zones: ArrayLike, contour: ArrayLike) -> ResultatComposition:
    """Cuts a simulation (its draw matrix and zone list) to the closed outline contour
    (N x 2 points, x then y): the result is meant to be inserted into another
    simulation with inserer. Returns (tirages, zones).

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> carre = [[0.2, 0.2], [0.8, 0.2], [0.8, 0.8], [0.2, 0.8], [0.2, 0.2]]
        >>> d = cascade.decouper(s.tirages, s.zones, contour=carre)
        >>> d.tirages.shape[1] < s.tirages.shape[1]
        True
    """
    return ResultatComposition(*_plugins.appeler("composer_zones", [tirages, zones, contour], 2))


@_avec_aide("composer_zones")
def inserer(tirages: ArrayLike, zones: ArrayLike, tirages_region: ArrayLike,
            zones_region: ArrayLike) -> ResultatComposition:
    """Inserts a cut simulation (tirages_region, zones_region, from decouper) as a
    region of the simulation (tirages, zones). Returns (tirages, zones); zoom the result
    to compute its field.

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> r = cascade.simuler(1, 1, 0.05, 1/32, 3, [0.6, 0, 1], 1, graine=7)
        >>> d = cascade.decouper(r.tirages, r.zones, [[0.2, 0.2], [0.8, 0.2], [0.5, 0.8], [0.2, 0.2]])
        >>> c = cascade.inserer(s.tirages, s.zones, d.tirages, d.zones)
        >>> c.zones.shape[1] > s.zones.shape[1]
        True
    """
    return ResultatComposition(*_plugins.appeler(
        "composer_zones", [tirages, zones, tirages_region, zones_region], 2))


@_avec_aide("pile_etats")
def empiler(table_pile: ArrayLike, Qr: ArrayLike, tirages: ArrayLike, scalaires: ArrayLike,
            zones: ArrayLike) -> np.ndarray:
    """Pushes a state (the field, the draw matrix, six scalars kept as they are, the
    zone list) onto the stack file "pile.dat" of the current directory. table_pile is
    the stack's int32 index table (np.zeros((5, 0), np.int32) for an empty stack);
    returns the new table.

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> pile = cascade.empiler(np.zeros((5, 0), np.int32), s.Qr, s.tirages,
        ...                        [1, 1, 0.05, 1/32, 1, 2], s.zones)
        >>> pile.shape
        (5, 1)
    """
    return _plugins.appeler("pile_etats", [table_pile, Qr, tirages, *scalaires, zones], 1)[0]


@_avec_aide("pile_etats")
def depiler(table_pile: ArrayLike) -> EtatDepile:
    """Pops the top state of the stack file "pile.dat" of the current directory.
    Returns (table_pile, Qr, tirages, scalaires, zones), table_pile the new table.

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> pile = cascade.empiler(np.zeros((5, 0), np.int32), s.Qr, s.tirages,
        ...                        [1, 1, 0.05, 1/32, 1, 2], s.zones)
        >>> etat = cascade.depiler(pile)
        >>> etat.table_pile.shape, etat.scalaires
        ((5, 0), (1.0, 1.0, 0.05, 0.03125, 1.0, 2.0))
    """
    sorties = _plugins.appeler("pile_etats", [table_pile], 10)
    scalaires = tuple(float(s[0, 0]) for s in sorties[3:9])
    return EtatDepile(sorties[0], sorties[1], sorties[2], scalaires, sorties[9])


@_avec_aide("convertir_image")
def convertir(champ: ArrayLike, bas: Optional[float] = None,
              haut: Optional[float] = None) -> np.ndarray:
    """The uint8 grey image of a field: stretched from its smallest to its largest
    value onto 0..255, or from bas to haut (both given, or neither). Row 0 of the image
    is row 0 of the field (y = 0): flip it to draw north up.

    Example:

        >>> cascade.convertir([[2, 4, 3]])
        array([[  0, 255, 127]], dtype=uint8)
    """
    if (bas is None) != (haut is None):
        raise TypeError("bas et haut se donnent ensemble !")
    entrees = [champ] if bas is None else [champ, bas, haut]
    return _plugins.appeler("convertir_image", entrees, 1)[0]


@_avec_aide("convertir_image")
def plage_grise(image: ArrayLike, cadre: ArrayLike) -> PlageGrise:
    """The smallest and largest grey level of a uint8 image inside a zoom frame
    cadre = [x, y, largeur, hauteur], in pixels.

    Example:

        >>> g = cascade.convertir(np.arange(20.0).reshape(4, 5))
        >>> cascade.plage_grise(g, [1, 0, 2, 3])
        PlageGrise(gmin=13.0, gmax=161.0)
    """
    gmin, gmax = _plugins.appeler("convertir_image", [0, image, cadre], 2)
    return PlageGrise(float(gmin[0, 0]), float(gmax[0, 0]))


@_avec_aide("masquer_image")
def masquer(contour: ArrayLike, image: ArrayLike) -> np.ndarray:
    """Cuts out of an image the part inside a closed spline outline (N x 2 points, in
    pixels): the sub-image over the outline's box, zero outside the outline.

    Example:

        >>> contour = [[1.2, 0.6], [3.3, 1.7], [2.6, 3.4], [0.7, 2.4], [1.2, 0.6]]
        >>> cascade.masquer(contour, np.ones((5, 5))).shape
        (4, 4)
    """
    return _plugins.appeler("masquer_image", [contour, image], 1)[0]


@_avec_aide("tracer_spline")
def tracer(contour: ArrayLike, echantillons: int) -> np.ndarray:
    """Samples a closed spline outline (N x 2 points), echantillons points per segment,
    for drawing: the points of the curve as rows (x, y).

    Example:

        >>> losange = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 0]]
        >>> cascade.tracer(losange, echantillons=2).shape
        (9, 2)
    """
    return _plugins.appeler("tracer_spline", [contour, echantillons], 1)[0]


_ORDRES = (0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0)


# Outputs with one value per order, and the pairs [alpha, C1] and [L, K].
_PAR_ORDRE_OU_PAIRE = (0, 2, 5, 6, 7, 8, 10, 12)


def _theorie(sorties, une_ligne):
    if une_ligne:
        sorties = [a.reshape(-1) if k in _PAR_ORDRE_OU_PAIRE else float(a[0, 0])
                   for k, a in enumerate(sorties)]
    return Theorie(*sorties)


@_avec_aide("theorie_cascade")
def theorie(x_max: float, y_max: float, r_min: float, dx: float, type_loi: int,
            parametres_loi: ArrayLike, motif: int, angle: int = 0,
            forme: Optional[ArrayLike] = None, q: ArrayLike = _ORDRES,
            n_echantillons: Optional[float] = None, H: Optional[float] = None) -> Theorie:
    """The exact statistics of the field that simuler(...) makes with the same inputs:
    K(q), the covering rate lambda_, the exact moments E[Qr^q] at any node, the orders
    qD and qs, gamma(q) and c(gamma(q)), [alpha, C1], [L, K] and the zoom factor, then
    for that field integrated by H (simuler(..., H=H)) its exponents xi(q), beta and
    xi_haar(q). n_echantillons is the number of squares of side 1 the ensemble covers
    (default x_max*y_max, one realisation); H defaults to 0. Per-order results are 1-D
    vectors, the others floats.

    Example:

        >>> t = cascade.theorie(4, 4, 0.01, 1/64, 1, [0, 0.1, 1], motif=2, q=[1, 2])
        >>> round(t.K[0], 12), round(t.lambda_, 12)
        (0.0, 1.0)
    """
    entrees = [x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle,
               [] if forme is None else forme, q]
    if n_echantillons is not None or H is not None:
        entrees.append(n_echantillons if n_echantillons is not None
                       else max(1.0, float(np.ravel(x_max)[0]) * float(np.ravel(y_max)[0])))
    if H is not None:
        entrees.append(H)
    return _theorie(_plugins.appeler("theorie_cascade", entrees, 13), True)


def theorie_zones(zones: ArrayLike, r_min: float, q: ArrayLike = _ORDRES,
                  n_echantillons: float = 1.0, H: float = 0.0) -> Theorie:
    """The statistics of each zone of a zone list (a simulation's or a zoom's zones) at
    the pulse size r_min: every result has one row per zone, and the moments are the
    limits r_min^(-K(q)). facteur_zoom[k] brings zone k of a zoom to r_min to mean 1.
    xi, beta and xi_haar are those of each zone's field integrated by H.

    Example:

        >>> s = cascade.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> cascade.theorie_zones(s.zones, r_min=0.01, q=[1, 2]).K.shape
        (1, 2)
    """
    return _theorie(_plugins.appeler("theorie_cascade", [zones, r_min, q, n_echantillons, H], 13),
                    False)


theorie_zones.__doc__ += "\n    Help of the plug-in theorie_cascade:\n\n" + _plugins._aide("theorie_cascade")


class Analyse(NamedTuple):
    """The estimates of analyser_champ, in its output order."""
    K: np.ndarray          #: K(q), one per order
    erreur_K: np.ndarray   #: standard error of each K(q) (for a stack, the jackknife over its fields)
    moments: np.ndarray    #: trace moments M(q, l), orders x sides
    echelles: np.ndarray   #: the box sides l in units of length
    K_eta: np.ndarray      #: K(q_dtm, eta), one per eta
    alpha: float           #: universal multifractality index, from the double trace moments
    erreur_alpha: float
    C1: float              #: codimension of the mean
    erreur_C1: float
    k: np.ndarray          #: wavenumbers of the spectrum
    E: np.ndarray          #: angle-integrated power spectrum E(k)
    beta: float            #: spectral slope, E(k) ~ k^-beta
    erreur_beta: float
    beta_theorique: float  #: 1 - K(2), the slope of a conservative cascade
    densites: np.ndarray   #: density of log(box / mean), classes x sides
    bornes: np.ndarray     #: the class edges, common to every side
    # The fluctuations of the field (None unless asked for with fluctuations=True or H).
    moments_haar: Optional[np.ndarray] = None        #: S(q, l) of the Haar fluctuations, orders x sides
    xi_haar: Optional[np.ndarray] = None             #: their xi(q), S ∝ l^xi(q)
    erreur_xi_haar: Optional[np.ndarray] = None
    moments_increments: Optional[np.ndarray] = None  #: S(q, l) of the increments
    xi_increments: Optional[np.ndarray] = None
    erreur_xi_increments: Optional[np.ndarray] = None
    H: Optional[float] = None                        #: xi(1) of the Haar fluctuations
    erreur_H: Optional[float] = None


def _pile_en_ordre(champ, axe):
    """The field or stack in the plug-ins' order ny x nx x M: axe (0, 1 or 2, negative
    counted from the end) is the axis of the realisations; None takes it from an
    xarray.DataArray's dims (the one dimension other than y and x) and otherwise leaves
    the array as it is (the plug-in warns when its first dimension is the smallest)."""
    if axe is None and getattr(champ, "ndim", 0) == 3 and hasattr(champ, "dims"):
        autres = [k for k, d in enumerate(champ.dims) if d not in ("y", "x")]
        if len(autres) == 1:
            axe = autres[0]
    if hasattr(champ, "dims"):
        champ = champ.values
    if axe is None:
        return champ
    champ = np.asarray(champ)
    if champ.ndim != 3:
        raise ValueError("axe is the axis of the realisations of a 3-D stack")
    return np.moveaxis(champ, axe, 2)


@_avec_aide("analyser_champ")
def analyser(champ: ArrayLike, dx: float, ordres: Optional[ArrayLike] = None,
             cotes: Optional[ArrayLike] = None, plage: Optional[ArrayLike] = None,
             eta: Optional[ArrayLike] = None, q_dtm: Optional[float] = None,
             plage_spectre: Optional[ArrayLike] = None, axe: Optional[int] = None,
             H: Optional[float] = None, fluctuations: bool = False) -> Analyse:
    """Scaling estimators of a positive field (ny x nx, NaN outside the region of
    interest) or of a stack of realisations (ny x nx x M): K(q) from the trace moments,
    alpha and C1 from the double trace moments, the power spectrum and its slope, the
    distributions of the log box averages. None gives each option's default. A stack
    in another order gives its realisations' axis as axe (M x ny x nx: axe=0), or comes
    as an xarray.DataArray whose dimensions other than the realisations' are y and x.
    The realisations of a stack without a positive value are left out, with a
    CascadeWarning of identifiant "cascade:realisations_nulles"; a field without any,
    or an order whose K cannot be estimated, is refused. fluctuations=True adds the
    Haar fluctuations and increments of the field, their xi(q) and H = xi(1) of the
    Haar fluctuations. H (a value in ]-1, 1[, or nan to use the estimated one) makes
    the flux estimators read |the field differentiated by H| (a signed field is then
    accepted) and implies fluctuations=True.

    Example:

        >>> s = cascade.simuler(1, 1, 1/64, 1/64, 1, [0, 0.1, 1], 2, graine=42)
        >>> a = cascade.analyser(s.Qr, dx=1/64, ordres=[1, 2])
        >>> abs(a.K[0]) < 1e-12, a.K[1] > 0
        (True, True)
    """
    options = [ordres, cotes, plage, eta, q_dtm, plage_spectre, None, H]
    while options and options[-1] is None:
        options.pop()
    entrees = [_pile_en_ordre(champ, axe), dx] + [[] if o is None else o for o in options]
    avec_fluctuations = fluctuations or H is not None
    sorties = _plugins.appeler("analyser_champ", entrees, 16 if avec_fluctuations else 11)
    (K, erreur_K, moments, echelles, K_eta, alpha_C1, k, E, beta, densites, bornes) = sorties[:11]
    alpha, erreur_alpha, C1, erreur_C1 = (float(v) for v in alpha_C1.reshape(-1))
    b, erreur_b, b_theorique = (float(v) for v in beta.reshape(-1))
    suite = []
    if avec_fluctuations:
        S_haar, xi_haar, S_increments, xi_increments, H_estime = sorties[11:]
        suite = [S_haar, xi_haar[:, 0], xi_haar[:, 1], S_increments, xi_increments[:, 0],
                 xi_increments[:, 1], float(H_estime[0, 0]), float(H_estime[0, 1])]
    return Analyse(K.reshape(-1), erreur_K.reshape(-1), moments, echelles.reshape(-1),
                   K_eta.reshape(-1), alpha, erreur_alpha, C1, erreur_C1, k.reshape(-1),
                   E.reshape(-1), b, erreur_b, b_theorique, densites, bornes.reshape(-1), *suite)


class Ajustement(NamedTuple):
    """The fit of ajuster_cascade, in its output order."""
    parametres_loi: np.ndarray  #: [a, b, densite], ready for simuler(...)'s parametres_loi
    erreurs: np.ndarray         #: their standard errors (0 held or tied, NaN on a bound, inf unidentified)
    residu: float               #: chi-square per degree of freedom
    seuil_residu: float         #: its 0.99 quantile, beyond which the fit is poor
    ddl: int                    #: degrees of freedom
    ordres: np.ndarray          #: the orders fitted
    K_estime: np.ndarray        #: K(q) estimated at those orders
    K_ajuste: np.ndarray        #: Kn(q) of the fitted law
    erreur_K: np.ndarray        #: the standard errors of K_estime
    qD: float                   #: divergence order of the fitted law
    qs: float                   #: sampling order of the fitted law for the data
    H: float = 0.0              #: H held, or estimated (the Haar xi(1)) when free
    erreur_H: float = 0.0       #: its error (0 when held)


@_avec_aide("ajuster_cascade")
def ajuster(champ: ArrayLike, dx: float, type_loi: int, motif: int, angle: int = 0,
            forme: Optional[ArrayLike] = None, ordres: Optional[ArrayLike] = None,
            fixes: Optional[ArrayLike] = None, r_min: Optional[float] = None,
            plage: Optional[ArrayLike] = None, mu_libre: bool = False,
            erreurs: Optional[int] = None, axe: Optional[int] = None,
            H: Optional[float] = None) -> Ajustement:
    """The law and density whose theory's K(q) is closest to the K(q) estimated from a
    field (ny x nx) or a stack of realisations (ny x nx x M; another order through axe
    or an xarray.DataArray's dims, as for analyser). type_loi is the law fitted (see
    LOIS): law 1 sigma2 and densite, mu = -sigma2/2 unless mu_libre; law 2 Temp and
    densite; law 3 W0 and densite; law 4 alpha, C and densite. erreurs is 0 for the
    jackknife's errors or a replicate count for the parametric bootstrap's (by default
    the bootstrap with 40 replicates, whatever the stack's size).
    fixes is [a, b, densite] with NaN for each free parameter; None gives each option's
    default. H is held at 0 by default (the field is the flux); a value in ]-1, 1[ holds
    it there, nan frees it (estimated from the Haar fluctuations): the law is then fitted
    to |the field differentiated by H|, and a signed field is accepted. Warnings (poor fit, parameter on its bound, parameters not identifiable)
    come as CascadeWarning with identifiant "cascade:ajustement", the degeneracies with their own
    ("cascade:ajustement_indetermine", "cascade:ajustement_correles",
    "cascade:ajustement_non_simulable"), and realisations of a stack left out for
    having no positive value with identifiant "cascade:realisations_nulles".

    Example:

        >>> pile = np.stack([cascade.simuler(2, 2, 1/256, 1/256, 3, [0.6, 0, 1], 2,
        ...                                  graine=g).Qr for g in range(8)], axis=2)
        >>> a = cascade.ajuster(pile, dx=1/256, type_loi=3, motif=2)
        >>> bool(abs(a.parametres_loi[0] - 0.6) < 4 * a.erreurs[0])
        True
    """
    options = [ordres, None if fixes is None else np.asarray(fixes, dtype=float), r_min, plage,
               1.0 if mu_libre else None, None if erreurs is None else float(erreurs), H]
    while options and options[-1] is None:
        options.pop()
    entrees = [_pile_en_ordre(champ, axe), dx, type_loi, motif, angle, [] if forme is None else forme]
    entrees += [[] if o is None else o for o in options]
    (parametres, erreurs, residu, ordres_ajustes, K_estime, K_ajuste, erreur_K,
     qD_qs, H_ajuste) = _plugins.appeler("ajuster_cascade", entrees, 9)
    r, seuil, ddl = (float(v) for v in residu.reshape(-1))
    qD, qs = (float(v) for v in qD_qs.reshape(-1))
    H_valeur, erreur_H = (float(v) for v in H_ajuste.reshape(-1))
    return Ajustement(parametres.reshape(-1), erreurs.reshape(-1), r, seuil, int(ddl),
                      ordres_ajustes.reshape(-1), K_estime.reshape(-1), K_ajuste.reshape(-1),
                      erreur_K.reshape(-1), qD, qs, H_valeur, erreur_H)
