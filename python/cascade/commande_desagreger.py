"""The command line's desagreger: a coarse variable of a NetCDF file or Zarr store
downscaled into members, written as NetCDF or Zarr.

    python3 -m cascade desagreger --entree grossier.nc --variable pr --facteur 16 \\
        --membres 20 --graine 7 --sortie fin.nc
"""
import shlex
import sys
import time
from pathlib import Path

import numpy as np

from . import ecriture_sure, fichiers
from .desagregation import CONSERVATIONS, desagreger

GRAINE_MAX = 4294967295
# Names of the horizontal dimensions a file may use, renamed to y and x for the call.
NOMS_Y = ("y", "lat", "latitude", "rlat")
NOMS_X = ("x", "lon", "longitude", "rlon")
ECRIVAIN = "cascade.desagreger"


def ajouter_commande(sous, statuts):
    d = sous.add_parser(
        "desagreger", help="downscale a coarse field of a NetCDF file or Zarr store",
        description="Downscale one variable of a file with desagreger_champ "
                    "(help(cascade.desagreger_champ)): members of fine fields whose block means "
                    "are the coarse cells, written as NetCDF (.nc) or Zarr (.zarr). The "
                    "variable has the dimensions y and x (or lat/lon, latitude/longitude, "
                    "rlat/rlon) and optionally time; its coordinates are the cells' centres "
                    "on a regular grid of square cells.", epilog=statuts)
    d.add_argument("--entree", required=True, metavar="GROSSIER.nc|.zarr", help="the coarse file")
    d.add_argument("--variable", required=True, metavar="NOM", help="the variable to downscale")
    d.add_argument("--facteur", type=int, required=True, help="refinement factor, integer >= 2")
    d.add_argument("--membres", type=int, default=1, metavar="N",
                   help="members N >= 1 (default 1): member m has the seed graine + m")
    d.add_argument("--graine", type=int, default=None,
                   help="seed of the first member, 0..4294967295 (default: the current time)")
    d.add_argument("--loi", type=int, default=1, help="type_loi (default 1)")
    d.add_argument("--parametres-loi", type=float, nargs=3, default=None, metavar=("A", "B", "DENSITE"),
                   help="the law's parameters (default: fitted from the coarse field)")
    d.add_argument("--motif", type=int, default=2,
                   help="pulse motif 1 to 8 (default 2, disc): 1 square, 3 and 4 shapers, 5 polygon, "
                        "6 closed spline, 7 ellipse, 8 sampled shaper")
    d.add_argument("--forme", metavar="FICHIER.npy", default=None,
                   help="shape data, needed by motifs 5 to 8 (outline M x 2, ellipse values, "
                        "or profile)")
    d.add_argument("--angle", type=int, default=0, help="angle flag 0 or 1 (default 0)")
    d.add_argument("--conservation", choices=CONSERVATIONS, default="cellule",
                   help="conservation mode (default cellule)")
    d.add_argument("--r-max", type=float, default=None,
                   help="largest pulse in the coordinates' units (default 16 coarse cells)")
    d.add_argument("--sortie", required=True, metavar="FIN.nc|FIN.zarr",
                   help="the file or store to write, replaced only if cascade wrote it")
    d.add_argument("--dask", metavar="ADRESSE", default=None,
                   help="make the members on Dask, one task per member and time: a "
                        "scheduler's address (tcp://host:8786) or "
                        "local:N for N local worker processes (default: one member after the "
                        "other in this process); the same bytes either way")
    d.add_argument("--sans-progression", action="store_true", help="no progress bar")
    g = d.add_argument_group(
        "giant case", "--geant: one member of one time, tile by tile into a Zarr store, each tile "
                      "the whole call of the tile widened by ceil(r_max/D) coarse cells "
                      "(help(cascade.geant_desagregation)); needs --parametres-loi, conservation "
                      "cellule or lisse; a run stopped (Ctrl-C, SIGTERM, a kill) is resumed by "
                      "the same command")
    g.add_argument("--geant", action="store_true", help="the giant case (--sortie FIN.zarr)")
    g.add_argument("--tuile", type=int, default=None, metavar="CELLULES",
                   help="coarse cells a tile side (default 256)")
    g.add_argument("--memoire-worker", default=None, metavar="TAILLE",
                   help="memory limit of each local worker of --dask local:N (e.g. 3GB)")
    g.add_argument("--remplacer", action="store_true",
                   help="replace a giant store of other inputs at --sortie")
    g.add_argument("--forcer", action="store_true", help="write even if the disk looks too small")


def _ouvrir(chemin):
    import xarray as xr
    if not Path(chemin).exists():
        raise FileNotFoundError(2, "fichier introuvable", str(chemin))
    if str(chemin).endswith(".zarr"):
        return xr.open_zarr(chemin)
    return xr.open_dataset(chemin)


def _renommer(variable, erreur_usage):
    """The variable with its horizontal dimensions named y and x, and the names to give
    back."""
    noms = {}
    for cible, possibles in (("y", NOMS_Y), ("x", NOMS_X)):
        trouves = [d for d in variable.dims if d in possibles]
        if len(trouves) != 1:
            raise erreur_usage(f"la variable {variable.name} doit avoir une dimension {cible} "
                               f"(ou {', '.join(possibles[1:])}) !")
        noms[trouves[0]] = cible
    autres = set(variable.dims) - set(noms) - {"time"}
    if autres:
        raise erreur_usage(f"la variable {variable.name} a des dimensions autres que y, x et "
                           f"time : {', '.join(sorted(autres))} !")
    noms = {k: v for k, v in noms.items() if k != v}   # renaming a name to itself warns
    return variable.rename(noms), {v: k for k, v in noms.items()}


def _workers_locaux(adresse, erreur_usage):
    """The local worker processes --dask asks for ("local" is 2), None for a scheduler's
    address."""
    if not adresse.startswith("local"):
        return None
    n = adresse[len("local:"):] if adresse.startswith("local:") else ("2" if adresse == "local" else "")
    if not (n.isdigit() and int(n) >= 1):
        raise erreur_usage("--dask attend l'adresse d'un planificateur (tcp://hote:8786), "
                           "local ou local:N (N entier >= 1) !")
    return int(n)


def _verifier(a, graine, erreur_usage):
    if a.facteur < 2:
        raise erreur_usage("--facteur doit etre un entier >= 2 !")
    if a.membres < 1:
        raise erreur_usage("--membres doit etre un entier >= 1 !")
    if not (0 <= graine and graine + a.membres - 1 <= GRAINE_MAX):
        raise erreur_usage(f"--graine et --membres : les graines doivent rester de 0 a {GRAINE_MAX} !")
    if not 1 <= a.motif <= 8:
        raise erreur_usage("--motif doit valoir 1 a 8 !")
    if a.dask is not None:
        _workers_locaux(a.dask, erreur_usage)
    suffixe = Path(a.sortie).suffix
    if suffixe not in (".nc", ".zarr"):
        raise erreur_usage("--sortie doit finir par .nc ou .zarr !")


def _lire_variable(a, erreur_usage):
    try:
        source = _ouvrir(a.entree)
    except (OSError, ValueError) as e:
        raise erreur_usage(f"--entree illisible : {a.entree} ({e})") from e
    if a.variable not in source.data_vars:
        raise erreur_usage(f"--variable {a.variable} absente de {a.entree} "
                           f"(variables : {', '.join(map(str, source.data_vars))}) !")
    return _renommer(source[a.variable].load(), erreur_usage)


def executer(a, arguments, erreur_usage, erreur_appel, forme=None, arrets=None):
    """Reads, downscales member by member (with a progress bar), writes; returns the
    lines to print. forme: the shape data of motifs 5 to 8, read from --forme. arrets:
    the command's handling of SIGINT and SIGTERM, for --geant."""
    graine = int(time.time()) if a.graine is None else a.graine
    _verifier(a, graine, erreur_usage)
    if a.geant:
        return _executer_geant(a, arguments, graine, erreur_usage, erreur_appel, forme, arrets)
    if a.tuile is not None or a.remplacer or a.forcer or a.memoire_worker is not None:
        raise erreur_usage("--tuile, --memoire-worker, --remplacer et --forcer ne servent qu'avec "
                           "--geant !")
    variable, noms_d_origine = _lire_variable(a, erreur_usage)
    barre = None
    if not a.sans_progression:
        try:
            from tqdm import tqdm
            barre = tqdm(total=a.membres, unit="membre", file=sys.stderr)
        except ImportError:
            barre = None
    options = dict(conservation=a.conservation, r_max=a.r_max, forme=forme)
    try:
        # The first member here, which fits the law when asked: the others take its
        # parameters (the same bytes as fitting again).
        membres = [desagreger(variable, a.facteur, a.loi, a.parametres_loi, a.motif, a.angle,
                              graine=graine, **options)]
        if barre is not None:
            barre.update(1)
        parametres = [float(v) for v in np.ravel(membres[0].attrs["parametres_loi"])]
        autres = range(graine + 1, graine + a.membres)
        if a.dask is None or not autres:
            for g in autres:
                membres.append(desagreger(variable, a.facteur, a.loi, parametres, a.motif, a.angle,
                                          graine=g, **options))
                if barre is not None:
                    barre.update(1)
        else:
            membres += _sur_dask(a, variable, parametres, autres, options, barre, erreur_usage)
    except ValueError as e:  # our own checks of the coordinates, and the plug-in's refusals
        raise erreur_appel(str(e)) from e
    finally:
        if barre is not None:
            barre.close()
    import xarray as xr
    fin = xr.concat(membres, dim="membre")
    fin = fin.assign_coords(membre=np.arange(a.membres),
                            graine=("membre", np.arange(graine, graine + a.membres, dtype=np.int64)))
    fin.attrs = dict(membres[0].attrs)
    fin.attrs["seeds"] = np.arange(graine, graine + a.membres, dtype=np.int64)
    fin.attrs["parametres_loi_ajustes"] = np.int32(1 if a.parametres_loi is None else 0)
    fin.attrs["history"] = f"{fin.attrs['date_created']} " + shlex.join(["python3", "-m", "cascade", *arguments])
    fin = fin.rename({k: v for k, v in noms_d_origine.items() if k != v})
    ecrire(fin, a.sortie)
    return [a.sortie]


def _executer_geant(a, arguments, graine, erreur_usage, erreur_appel, forme, arrets):
    """--geant: the store made tile by tile (on the cluster of --dask), one line."""
    from . import geant, geant_desagregation
    from .desagregation import _pas
    if not a.sortie.endswith(".zarr"):
        raise erreur_usage("--geant ecrit un store Zarr : --sortie doit finir par .zarr !")
    if a.membres != 1:
        raise erreur_usage("--geant fait un membre par store : --membres 1, et une graine par "
                           "membre !")
    if a.parametres_loi is None:
        raise erreur_usage("--geant demande --parametres-loi (ajustez-les d'abord sur le champ "
                           "grossier) !")
    if a.memoire_worker is not None and (a.dask is None or _workers_locaux(a.dask, erreur_usage)
                                         is None):
        raise erreur_usage("--memoire-worker ne sert qu'avec --dask local:N !")
    variable, _ = _lire_variable(a, erreur_usage)
    if "time" in variable.dims:
        if variable.sizes["time"] != 1:
            raise erreur_usage("--geant fait une date par store : choisissez-en une !")
        variable = variable.isel(time=0)
    variable = variable.transpose("y", "x")
    try:
        pas = [abs(p) for p in (_pas(variable["x"].values, "x"), _pas(variable["y"].values, "y"))
               if p is not None] if "x" in variable.coords and "y" in variable.coords else []
    except ValueError as e:
        raise erreur_appel(str(e)) from e
    if not pas:
        raise erreur_usage("--geant demande les coordonnees x et y des cellules pour deduire D !")
    D = pas[0]
    client = grappe = barre = None
    if not a.sans_progression:
        try:
            from tqdm import tqdm
            barre = tqdm(total=0, unit="task", file=sys.stderr, delay=0.5)
        except ImportError:
            barre = None
    try:
        if a.dask is not None:
            from distributed import Client
            n = _workers_locaux(a.dask, erreur_usage)
            if arrets is not None:
                arrets.ignorer()
            try:
                if n is not None:
                    grappe = geant.grappe_locale(n, memoire=a.memoire_worker)
                    client = Client(grappe)
                else:
                    client = Client(a.dask)
            finally:
                if arrets is not None:
                    arrets.ecouter()
        geant_desagregation.desagreger_geant(
            a.sortie, np.asarray(variable.values, np.float64), D, a.facteur, a.loi,
            a.parametres_loi, a.motif, a.angle, forme, graine=graine,
            conservation=a.conservation, r_max=a.r_max, tuile=a.tuile, client=client,
            progression=barre, remplacer=a.remplacer, forcer=a.forcer,
            commande=shlex.join(["python3", "-m", "cascade", *arguments]),
            annonce=lambda ligne: print(f"desagreger: {ligne}", file=sys.stderr))
    except KeyboardInterrupt:
        if arrets is not None:
            arrets.prendre()
        raise KeyboardInterrupt("relancez la meme commande pour reprendre") from None
    finally:
        if barre is not None:
            barre.close()
        if client is not None:
            client.close()
        if grappe is not None:
            grappe.close()
    return [a.sortie]


def _membre(variable, facteur, loi, parametres, motif, angle, graine, options):
    return desagreger(variable, facteur, loi, parametres, motif, angle, graine=graine, **options)


def graine_du_temps(graine, t):
    """The seed the plug-in gives time t (0-based) of a stack downscaled with graine: a
    64-bit finaliser of (graine, t), the core's graine_du_temps, so that one time called
    alone with this seed gives the bytes of that time in the whole stack."""
    if t == 0:
        return graine
    masque = (1 << 64) - 1
    z = ((graine << 32) ^ t) & masque
    z = (z + 0x9E3779B97F4A7C15) & masque
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & masque
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & masque
    z ^= z >> 31
    return z >> 32


def _taches(variable, graines):
    """The tasks of the members: (member, time, the coarse field, its seed), one per
    member and time of a stack (each time is its own call, with the seed the stack gives
    it), one per member otherwise."""
    if "time" not in variable.dims or variable.sizes["time"] == 1:
        return [(m, None, variable, g) for m, g in enumerate(graines)]
    return [(m, t, variable.isel(time=slice(t, t + 1)), graine_du_temps(g, t))
            for m, g in enumerate(graines) for t in range(variable.sizes["time"])]


def _sur_dask(a, variable, parametres, graines, options, barre, erreur_usage):
    """The members made as tasks of a Dask cluster, one task per member and time, in the
    order of their seeds; the same bytes as whole calls of the members."""
    try:
        from distributed import Client, as_completed
    except ImportError as e:
        raise ValueError("--dask demande le paquet distributed (python3-distributed) !") from e
    grappe = None
    n = _workers_locaux(a.dask, erreur_usage)
    if n is not None:
        from .ensemble import grappe_locale
        grappe = grappe_locale(n)
        client = Client(grappe)
    else:
        client = Client(a.dask)
    try:
        import xarray as xr
        taches = _taches(variable, list(graines))
        futurs = [client.submit(_membre, champ, a.facteur, a.loi, parametres, a.motif,
                                a.angle, g, options, pure=False) for _, _, champ, g in taches]
        faits = {}
        for f in as_completed(futurs):
            m = taches[futurs.index(f)][0]
            faits[m] = faits.get(m, 0) + 1
            if barre is not None and faits[m] == len(taches) // len(graines):
                barre.update(1)
        par_membre = {}
        for (m, _, _, _), f in zip(taches, futurs):
            par_membre.setdefault(m, []).append(f.result())
        return [morceaux[0] if len(morceaux) == 1 else xr.concat(morceaux, dim="time")
                for _, morceaux in sorted(par_membre.items())]
    finally:
        client.close()
        if grappe is not None:
            grappe.close()


def ecrire(fin, chemin):
    """The members to chemin (.nc or .zarr), beside then swapped in."""
    jeu = fin.to_dataset()
    de_la_variable = ("units", "standard_name", "long_name")
    jeu.attrs = {k: v for k, v in fin.attrs.items() if k not in de_la_variable}
    jeu[fin.name].attrs = {k: v for k, v in fin.attrs.items() if k in de_la_variable}
    if chemin.endswith(".zarr"):
        with ecriture_sure.ecrire_a_cote(chemin, lambda c: ecriture_sure.dossier_a_nous(c, {ECRIVAIN}),
                                         dossier=True) as temporaire:
            ecriture_sure.marquer_dossier(temporaire, ECRIVAIN)
            jeu.to_zarr(temporaire, mode="a")
            ecriture_sure.sceller_dossier(temporaire, ECRIVAIN)
        return
    with ecriture_sure.ecrire_a_cote(chemin, fichiers.est_un_fichier_a_nous) as temporaire:
        jeu.to_netcdf(temporaire, engine="netcdf4")
