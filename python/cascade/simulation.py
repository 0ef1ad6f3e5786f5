"""Simulations as objects: a Simulation holds the field, the draw matrix, the zone list,
the grid, the seed and the call that made it, and zooms, cuts, inserts, pushes, pops
and converts itself to an image; its field is also an xarray.DataArray.

    >>> import cascade
    >>> s = cascade.Simulation.simuler(x_max=1, y_max=1, r_min=0.05, dx=1/32, type_loi=1,
    ...                                parametres_loi=[0, 0.1, 1], motif=2, graine=42)
    >>> s
    Simulation(33 x 33 nodes, dx 0.03125, 316 pulses, law 1, motif 2, seed 42)
    >>> z = s.zoomer(cadre=[0.25, 0.25, 0.5, 0.5], dx=1/64, r_min=0.02, graine=43)
    nombre de points tires : 372
    >>> z.champ.dims, float(z.champ.x[0])
    (('y', 'x'), 0.25)

The arrays are those the plug-ins returned, without a copy; the DataArray wraps the
very buffer of Qr.
"""
from dataclasses import dataclass, field
from typing import Any, Mapping, Optional, Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import fonctions
from ._version import __version__
from .fichiers import NOM_CRS, Unites, attributs_grille

__all__ = ["Loi", "Appel", "Composition", "Simulation", "Pile"]


@dataclass(frozen=True)
class Loi:
    """A multiplier law: type_loi (1 log-normal, 2 power of a uniform, 3 constant, 4
    log-stable) and
    its three parameters [a, b, densite] (None when unknown: a state popped from a
    stack that another program pushed)."""
    type_loi: int
    parametres_loi: Optional[Tuple[float, float, float]]


@dataclass(frozen=True)
class Appel:
    """The call that made a result: the function of cascade.fonctions and its inputs by
    name (the arrays of the earlier simulation as the call that made it, 'source')."""
    fonction: str
    arguments: Mapping[str, Any] = field(default_factory=dict)


@dataclass(frozen=True, repr=False, eq=False, kw_only=True)
class Composition:
    """The draw matrix and zone list of a simulation, cut or composed, without a field:
    zoom it to compute one. The law, motif and angle are those of its base zone;
    r_min is its smallest pulse size, where a zoom starts; origine is the corner of its
    frame in the coordinates of the first simulation; graine is the seed of the last
    call that drew pulses (None: the clock); unites, the physical units of its files
    and of its field's view (cascade.fichiers.Unites, with the echelle of the first
    simulation), or None."""
    tirages: np.ndarray
    zones: np.ndarray
    r_min: float
    loi: Loi
    motif: int
    angle: Optional[int]
    graine: Optional[int]
    appel: Appel
    origine: Tuple[float, float] = (0.0, 0.0)
    unites: Optional[Unites] = None

    def _derivee(self, tirages, zones, appel):
        return Composition(tirages=tirages, zones=zones, r_min=self.r_min, loi=self.loi,
                           motif=self.motif, angle=self.angle, graine=self.graine, appel=appel,
                           origine=self.origine, unites=self.unites)

    def decouper(self, contour: ArrayLike) -> "Composition":
        """This simulation cut to the closed outline contour (N x 2 points, in its
        coordinates), to be inserted into another one (cascade.decouper)."""
        r = fonctions.decouper(self.tirages, self.zones, contour)
        return self._derivee(r.tirages, r.zones, Appel("decouper", {"contour": contour,
                                                                    "source": self.appel}))

    def inserer(self, region: "Composition") -> "Composition":
        """This simulation with the cut simulation region inserted as a region
        (cascade.inserer); zoom the result to compute its field."""
        r = fonctions.inserer(self.tirages, self.zones, region.tirages, region.zones)
        return self._derivee(r.tirages, r.zones, Appel("inserer", {"region": region.appel,
                                                                   "source": self.appel}))

    def zoomer(self, cadre: ArrayLike, dx: float, r_min: float, *,
               r_min_prec: Optional[float] = None, graine: Optional[int] = None,
               silencieux: bool = False) -> "Simulation":
        """The frame cadre = [x, y, largeur, hauteur] (in this simulation's coordinates)
        refined down to the pulse size r_min on a grid of step dx (cascade.zoomer), from
        this simulation's r_min unless r_min_prec is given (a warning when it differs);
        silencieux drops the zoom's printed line. The zoom keeps this simulation's
        unites."""
        if r_min_prec is None:
            r_min_prec = self.r_min
        elif float(r_min_prec) != self.r_min:
            fonctions._avertir(f"r_min_prec ({float(r_min_prec):g}) n'est pas le r_min de la "
                               f"simulation zoomee ({self.r_min:g}) : des tailles d'impulsions "
                               "manqueront ou seront tirees deux fois", "cascade:grille")
        r = fonctions.zoomer(cadre, dx, r_min, r_min_prec, self.tirages, self.zones,
                             graine=graine, silencieux=silencieux)
        x_cadre, y_cadre, largeur, hauteur = np.asarray(cadre, np.float64).reshape(-1)
        appel = Appel("zoomer", {"cadre": cadre, "dx": dx, "r_min": r_min,
                                 "r_min_prec": r_min_prec, "tirages": self.tirages,
                                 "zones": self.zones, "source": self.appel})
        return Simulation(Qr=r.Qr, tirages=r.tirages, zones=r.zones, x=r.x, y=r.y,
                          dx=float(dx), etendue=(float(largeur), float(hauteur)),
                          r_min=float(r_min), loi=self.loi, motif=self.motif, angle=self.angle,
                          graine=graine, appel=appel, unites=self.unites,
                          origine=(float(self.origine[0] + x_cadre),
                                   float(self.origine[1] + y_cadre)))

    def theorie(self, q: ArrayLike = (0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0),
                n_echantillons: float = 1.0) -> "fonctions.Theorie":
        """The statistics of each zone at this result's r_min (cascade.theorie_zones):
        one row per zone; the field of a zoom divided by facteur_zoom of its zone has
        mean 1."""
        return fonctions.theorie_zones(self.zones, self.r_min, q, n_echantillons)

    def __repr__(self):
        return (f"Composition({self.tirages.shape[1]} pulses, a zone list of "
                f"{self.zones.shape[1]} values, law {self.loi.type_loi}, motif {self.motif})")


@dataclass(frozen=True, repr=False, eq=False, kw_only=True)
class Simulation(Composition):
    """A simulation or a zoom: its field Qr (ny x nx), its draw matrix and zone list, its
    grid (the node coordinates x and y, 1-D, from 0 in steps of dx, over the extent
    etendue = (width, height)), its seed and the call that made it."""
    Qr: np.ndarray
    x: np.ndarray
    y: np.ndarray
    dx: float
    etendue: Tuple[float, float]

    @classmethod
    def simuler(cls, x_max: float, y_max: float, r_min: float, dx: float, type_loi: int,
                parametres_loi: ArrayLike, motif: int, angle: int = 0,
                forme: Optional[ArrayLike] = None, *, graine: Optional[int] = None,
                unites: Optional[Unites] = None) -> "Simulation":
        """A simulation over [0, x_max] x [0, y_max] (cascade.simuler, same inputs).
        unites (cascade.Unites): the physical cell size (of this grid) and unit, the CRS
        and the field's standard_name and units, for its files and its field's view;
        its zooms keep them."""
        if unites is not None and not isinstance(unites, Unites):
            raise TypeError("unites doit etre un cascade.Unites !")
        r = fonctions.simuler(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle,
                              forme, graine=graine)
        arguments = dict(x_max=x_max, y_max=y_max, r_min=r_min, dx=dx, type_loi=type_loi,
                         parametres_loi=parametres_loi, motif=motif, angle=angle)
        if forme is not None:
            arguments["forme"] = forme
        parametres = tuple(float(v) for v in np.asarray(parametres_loi, np.float64).reshape(-1))
        return cls(Qr=r.Qr, tirages=r.tirages, zones=r.zones, x=r.x, y=r.y, dx=float(dx),
                   etendue=(float(x_max), float(y_max)), r_min=float(r_min), loi=Loi(int(type_loi), parametres),
                   motif=int(motif), angle=int(angle), graine=graine,
                   appel=Appel("simuler", arguments),
                   unites=None if unites is None else unites.pour_la_grille(float(dx)))

    @property
    def coordonnees(self) -> Tuple[np.ndarray, np.ndarray]:
        """The node coordinates in those of the first simulation: x and y shifted by
        origine (x and y themselves, not copies, when origine is (0, 0))."""
        x0, y0 = self.origine
        return (self.x if x0 == 0 else self.x + x0), (self.y if y0 == 0 else self.y + y0)

    @property
    def champ(self):
        """The field as an xarray.DataArray over the very buffer of Qr: dimensions y and
        x, coordinates in the domain's units (see coordonnees; physical ones with
        unites), and the attributes of its files under the same names: long_name and
        units (standard_name, grid_mapping and cell_size with unites), the plug-in,
        version, seed, origin and the inputs type_loi, parametres_loi, motif, angle,
        r_min and dx."""
        import xarray
        from .fichiers import PLUGINS_DES_APPELS
        x, y = self.coordonnees
        ax, ay, aq, globaux = attributs_grille(self.unites, self.dx)
        echelle = None if self.unites is None else self.unites.echelle_pour(self.dx)
        if echelle is not None:
            x, y = x * echelle, y * echelle
        attributs = {**aq, "plugin": PLUGINS_DES_APPELS.get(self.appel.fonction, self.appel.fonction),
                     "version": __version__}
        if self.graine is not None:
            attributs["seed"] = self.graine
        attributs.update({"type_loi": self.loi.type_loi, "motif": self.motif})
        if self.loi.parametres_loi is not None:
            attributs["parametres_loi"] = np.asarray(self.loi.parametres_loi)
        if self.angle is not None:
            attributs["angle"] = self.angle
        attributs.update({"r_min": self.r_min, "dx": self.dx,
                          "origin": np.asarray(self.origine, np.float64), **globaux})
        coordonnees = {"x": ("x", x, ax), "y": ("y", y, ay)}
        if "grid_mapping" in aq:   # the CRS as a scalar coordinate, as CF files hold it
            coordonnees[NOM_CRS] = ((), np.int32(0), self.unites.attributs_crs())
        return xarray.DataArray(self.Qr, dims=("y", "x"), name="Qr", attrs=attributs,
                                coords=coordonnees)

    def image(self, echelle: str = "log", bas: Optional[float] = None,
              haut: Optional[float] = None) -> np.ndarray:
        """The uint8 grey image of log(Qr) (echelle "log") or of Qr ("lineaire"), by
        cascade.convertir; row 0 is y = 0."""
        if echelle not in ("log", "lineaire"):
            raise ValueError(f"echelle inconnue : {echelle} (log ou lineaire)")
        valeurs = np.log(self.Qr) if echelle == "log" else self.Qr
        return fonctions.convertir(valeurs, bas, haut)

    def ecrire_png(self, chemin, colormap: str = "gris", echelle: str = "log"):
        """Writes the image of the field as a PNG file, north up, grey or through a
        colour map (cascade.images.COLORMAPS); returns the path."""
        from . import fichiers
        from .images import image_du_champ
        octets = image_du_champ(self.image(echelle), colormap)
        return fichiers.ecrire_octets(chemin, lambda f: f.write(octets), fichiers.est_un_png)

    def _fichier(self, ecrire, chemin, parent, **options):
        """Writes the field with the provenance of the call that made it, its nodes
        at coordonnees, through ecrire (cascade.fichiers.ecrire_netcdf or ecrire_zarr)."""
        from . import fichiers
        a = self.appel.arguments
        if self.appel.fonction == "simuler":
            plugin = "simuler_cascade"
            entrees = [a["x_max"], a["y_max"], a["r_min"], a["dx"], a["type_loi"],
                       a["parametres_loi"], a["motif"], a["angle"]]
            if "forme" in a:
                entrees.append(a["forme"])
        elif self.appel.fonction == "zoomer":
            plugin = "zoomer_cascade"
            entrees = [a["cadre"], a["dx"], a["r_min"], a["r_min_prec"], a["tirages"], a["zones"]]
        else:  # a state popped from a stack: the call that made it is not known
            raise ValueError(f"un etat fait par {self.appel.fonction} ne s'ecrit pas en fichier !")
        provenance = fichiers.attributs_provenance(plugin, entrees, graine=self.graine)
        cadre = a["cadre"] if plugin == "zoomer_cascade" else None
        coin = (np.zeros(2) if cadre is None
                else np.asarray(cadre, np.float64).reshape(-1)[:2])
        # The writer adds the frame's corner to the parent's origin.
        origine_parent = (self.origine[0] - coin[0], self.origine[1] - coin[1])
        return ecrire(chemin, self.Qr, self.x, self.y, provenance, cadre=cadre, parent=parent,
                      origine_parent=origine_parent, unites=self.unites, **options)

    def ecrire_netcdf(self, chemin, parent=None):
        """Writes the field as a NetCDF file following the CF conventions 1.8
        (cascade.fichiers.ecrire_netcdf): its nodes in the coordinates of the first
        simulation (physical with unites), the call's inputs, seed and version as
        attributes; parent, the parent's file of a zoom, is recorded. Returns the path.
        A path that holds anything but a file of ours is refused; the file is written
        beside it and renamed at the end (cascade.fichiers)."""
        from . import fichiers
        return self._fichier(fichiers.ecrire_netcdf, chemin, parent)

    def ecrire_zarr(self, chemin, parent=None, morceau: int = 1024):
        """The same content as ecrire_netcdf in a Zarr group, written chunk by chunk
        (cascade.fichiers.ecrire_zarr), with the same refusal and renaming. Returns the
        path."""
        from . import fichiers
        return self._fichier(fichiers.ecrire_zarr, chemin, parent, morceau=morceau)

    def empiler(self, pile: "Pile") -> "Pile":
        """Pushes this simulation onto pile (Pile.empiler); returns pile."""
        return pile.empiler(self)

    def __repr__(self):
        graine = "clock" if self.graine is None else f"seed {self.graine}"
        return (f"Simulation({self.Qr.shape[0]} x {self.Qr.shape[1]} nodes, dx {self.dx:g}, "
                f"{self.tirages.shape[1]} pulses, law {self.loi.type_loi}, motif {self.motif}, "
                f"{graine})")


class Pile:
    """A stack of simulations on the file "pile.dat" of the current directory
    (pile_etats), last in first out. It holds the index of its own entries (table)
    and what each simulation it pushed knew beyond its arrays; a state pushed by
    another program (a table given at creation) comes back with what its six scalars
    say, read as (width, height, r_min, dx, type_loi, motif), the order this class
    pushes them in.

    Pile objects sharing a folder share its file and stay correct, in one process or
    several: each push and pop holds an exclusive lock on "pile.dat" (flock), a push
    writes at the end of the file whatever the other objects hold, a pop reads only
    this object's own top entry and shortens the file only when that entry is its
    last. Each object pops its own states. Programs that call pile_etats themselves
    (Octave) take no lock and own the whole file from byte 0: they must not share the
    folder with a Pile. A Pile stays in the folder where it was made; a call from
    another current directory is refused.

        >>> s = cascade.Simulation.simuler(1, 1, 0.05, 1/32, 1, [0, 0.1, 1], 2, graine=42)
        >>> pile = cascade.Pile()
        >>> s.empiler(pile) is pile, len(pile)
        (True, 1)
        >>> pile.depiler().Qr.tobytes() == s.Qr.tobytes(), len(pile)
        (True, 0)
    """

    FICHIER = "pile.dat"
    # The largest length of one column of a table (int32): offsets beyond it take several.
    _PLUS_GRANDE_COLONNE = 2**31 - 1

    def __init__(self, table_pile: Optional[ArrayLike] = None):
        import os
        self.dossier = os.getcwd()
        table = (np.zeros((5, 0), np.int32) if table_pile is None
                 else np.asarray(table_pile, np.int32).reshape(5, -1))
        # This object's entries: (start in doubles, column (S, R, C, D, Z)).
        self._entrees = []
        debut = 0
        for c in range(table.shape[1]):
            self._entrees.append((debut, table[:, c].copy()))
            debut += int(table[0, c])
        self._descriptions = [None] * table.shape[1]

    @property
    def table(self) -> np.ndarray:
        """The int32 5 x n index of this object's entries (S, R, C, D, Z), oldest first."""
        if not self._entrees:
            return np.zeros((5, 0), np.int32)
        return np.column_stack([c for _, c in self._entrees]).astype(np.int32)

    def __len__(self):
        return len(self._entrees)

    def _verrou(self):
        """The file "pile.dat" of this stack's folder, open and locked exclusively (a
        context manager); refused from another current directory."""
        import contextlib
        import fcntl
        import os
        if os.getcwd() != self.dossier:
            raise ValueError(f"cette pile est dans {self.dossier}, pas dans le dossier courant "
                             f"{os.getcwd()} (pile_etats ecrit pile.dat dans le dossier courant) !")

        @contextlib.contextmanager
        def verrou():
            fd = os.open(os.path.join(self.dossier, self.FICHIER), os.O_RDWR | os.O_CREAT, 0o666)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX)
                yield fd
            finally:
                os.close(fd)   # releases the lock
        return verrou()

    @classmethod
    def _table_jusqu_a(cls, debut, au_moins_une=False):
        """Columns of a table whose entries end at `debut` doubles (pile_etats places the
        next entry at the sum of their lengths); at least one when asked, so that a pop
        never empties the file."""
        colonnes = []
        while debut > 0:
            s = min(debut, cls._PLUS_GRANDE_COLONNE)
            colonnes.append([s, 0, 0, 0, 0])
            debut -= s
        if au_moins_une and not colonnes:
            colonnes.append([0, 0, 0, 0, 0])
        return np.array(colonnes, np.int32).T.reshape(5, -1)

    def empiler(self, simulation: Simulation) -> "Pile":
        """Pushes the simulation's field, draw matrix and zone list with its width,
        height, r_min, dx, law type and motif as the six scalars."""
        import os
        s = simulation
        scalaires = [*s.etendue, s.r_min, s.dx, s.loi.type_loi, s.motif]
        with self._verrou() as fd:
            debut = os.fstat(fd).st_size // 8
            table = fonctions.empiler(self._table_jusqu_a(debut), s.Qr, s.tirages, scalaires,
                                      s.zones)
            self._entrees.append((debut, np.asarray(table[:, -1], np.int32).copy()))
        self._descriptions.append(
            dict(etendue=s.etendue, r_min=s.r_min, dx=s.dx, loi=s.loi, motif=s.motif,
                 angle=s.angle, graine=s.graine, appel=s.appel, origine=s.origine,
                 unites=s.unites))
        return self

    def depiler(self) -> Simulation:
        """Pops this object's top simulation."""
        import os
        if not self._entrees:
            return self._depiler_vide()
        debut, colonne = self._entrees[-1]
        with self._verrou() as fd:
            table = np.column_stack([self._table_jusqu_a(debut, au_moins_une=True), colonne])
            etat = fonctions.depiler(table.astype(np.int32))
            fin = debut + int(colonne[0])
            if os.fstat(fd).st_size // 8 == fin:   # its last entry: nothing lies beyond
                os.ftruncate(fd, 8 * debut)
        self._entrees.pop()
        description = self._descriptions.pop()
        if description is None:
            largeur, hauteur, r_min, dx, type_loi, motif = etat.scalaires
            description = dict(etendue=(largeur, hauteur), r_min=r_min, dx=dx,
                               loi=Loi(int(type_loi), None), motif=int(motif), angle=None,
                               graine=None, appel=Appel("depiler"))
        ny, nx = etat.Qr.shape
        dx = description["dx"]
        return Simulation(Qr=etat.Qr, tirages=etat.tirages, zones=etat.zones,
                          x=np.arange(nx, dtype=np.float64) * dx,
                          y=np.arange(ny, dtype=np.float64) * dx, **description)

    def _depiler_vide(self):
        # The plug-in's own refusal of an empty table.
        fonctions.depiler(np.zeros((5, 0), np.int32))
        raise AssertionError("pile_etats a accepte une table vide")
