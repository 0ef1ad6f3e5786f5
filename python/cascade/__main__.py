"""Command line of the toolbox: simulations and zooms, one realisation per seed, giant
fields made tile by tile, and the fractional integration of a field.

    python3 -m cascade simuler --x-max 1 --y-max 1 --r-min 0.01 --dx 0.00390625 \\
        --loi 1 --parametres-loi 0 0.1 1 --motif 2 --angle 0 --graine 7 --png
    python3 -m cascade zoomer --cadre 0.25 0.25 0.5 0.5 --dx 0.001953125 --r-min 0.002 \\
        --r-min-prec 0.01 --tirages sortie/simulation_7_T.npy \\
        --zones sortie/simulation_7_Z.npy --graine 8 --png
    python3 -m cascade geant --x-max 32 --y-max 32 --r-min 0.00390625 --dx 0.0009765625 \\
        --loi 1 --parametres-loi 0 0.1 1 --motif 2 --graine 7 --dask local:4 \\
        --memoire-worker 3GB --sortie champ.zarr --verifier 4
    python3 -m cascade integrer --champ sortie/simulation_7_Qr.npy --H 0.4 \\
        --dx 0.00390625 --sortie sortie/simulation_7_H.npy

A user error ends with one line on standard error, "erreur : ...", and the exit
status 2 (the command line: options, values, files to read) or 1 (the call could not
be made: a plug-in refused it, a file could not be written, a package or the cluster
is missing); what can be checked is checked before any realisation is made.
"""
import argparse
import contextlib
import json
import math
import os
import shlex
import sys
import time
from collections import namedtuple
from pathlib import Path

import numpy as np

from . import CascadeError, __version__, ensemble, fichiers
from .fonctions import LOIS
from .images import COLORMAPS
from .realisations import recette_simulation, recette_zoom
from . import commande_desagreger

GRAINE_MAX = 4294967295

# The shape data that motifs 5 to 8 need (--forme).
FORMES_DEMANDEES = {5: "un contour polygonal M x 2", 6: "un contour de spline M x 2",
                    7: "les trois valeurs de l'ellipse", 8: "le profil du shaper, un vecteur"}

STATUTS = ("exit status: 0 done, 2 a usage error (options, values, files to read), 1 a "
           "call that could not be made (a plug-in's refusal, a file that could not be "
           "written, a missing package or cluster); one line \"erreur : ...\" on standard "
           "error")


class ErreurUsage(Exception):
    """The command line is wrong: exit status 2."""


class ErreurAppel(Exception):
    """The call could not be made: exit status 1."""


class _Analyseur(argparse.ArgumentParser):
    """argparse with its errors as one line and status 2, as our own usage errors."""

    def error(self, message):
        raise ErreurUsage(f"{message} (voir {self.prog} --help)")


def _options_communes(p, prefixe):
    g = p.add_argument_group("realisations")
    g.add_argument("--graine", type=int, default=None,
                   help="seed of the first realisation, 0..4294967295 (default: the current "
                        "time in seconds); realisation k has the seed graine + k, which must "
                        "stay within 4294967295")
    g.add_argument("--nombre", type=int, default=1, metavar="K",
                   help="number of realisations K >= 1 (default 1), seeds graine .. graine + K - 1")
    s = p.add_argument_group("outputs")
    s.add_argument("--sortie", default="sortie", metavar="DOSSIER",
                   help="output folder (default ./sortie), created if needed")
    s.add_argument("--prefixe", default=prefixe,
                   help=f"start of the file names (default {prefixe}): each realisation writes "
                        "<prefixe>_<graine>_Qr.npy (field), _T.npy (draw matrix) and _Z.npy "
                        "(zone list); give _T.npy and _Z.npy to zoomer to continue it")
    s.add_argument("--png", action="store_true",
                   help="also write <prefixe>_<graine>.png, the field stretched onto 0..255 by "
                        "convertir_image, north up; in log scale the zeros of a field (law 3 "
                        "with W0 = 0) take the bottom of the colour scale and its positive "
                        "values the levels 1..255")
    s.add_argument("--colormap", default=None, choices=sorted(COLORMAPS),
                   help="colours of the PNG image (default gris: 8-bit grey); needs --png")
    s.add_argument("--echelle", default=None, choices=["log", "lineaire"],
                   help="PNG of log(Qr) (default) or of Qr; needs --png")
    s.add_argument("--netcdf", action="store_true",
                   help="also write <prefixe>_<graine>.nc, NetCDF-4 following the CF "
                        "conventions 1.8: Qr(y, x) on its x and y coordinates, the version, "
                        "the seed, every input of the call and the date as attributes")
    s.add_argument("--zarr", action="store_true",
                   help="also write <prefixe>_<graine>.zarr, the same content as a Zarr "
                        "group written chunk by chunk (fields too big to hold twice)")
    s.add_argument("--statistiques", nargs="*", type=float, metavar="Q", default=None,
                   help="instead of files per realisation, write <prefixe>_statistiques.npz "
                        "(and .nc with --netcdf, .zarr with --zarr): mean, variance and the "
                        "moments of order Q of the field over the realisations (orders "
                        "default to 2)")
    s.add_argument("--silencieux", action="store_true",
                   help="do not print the zoom's information line")
    _options_unites(p)
    d = p.add_argument_group("cluster")
    d.add_argument("--dask", metavar="ADRESSE", default=None,
                   help="run the realisations as Dask tasks: the address of a running "
                        "scheduler (tcp://host:8786), or local:N for N local worker processes")
    p.add_argument("--sans-progression", action="store_true", help="no progress bar")


def _options_unites(p):
    u = p.add_argument_group(
        "units of the NetCDF and Zarr files",
        "A file or store is never written over anything but an earlier output of cascade: "
        "any other file or folder at its path is refused; each is written beside its path "
        "and renamed at the end.")
    u.add_argument("--maille", type=float, default=None, metavar="TAILLE",
                   help="physical size of one grid cell (the step dx of this grid): the "
                        "coordinates are written in physical units, the cell size as cell_size")
    u.add_argument("--unite", default=None, metavar="UNITE",
                   help="unit of length of the coordinates, as CF writes it (m, km)")
    u.add_argument("--crs", default=None, metavar="EPSG|JSON",
                   help="coordinate reference system: an EPSG code (2154), or the attributes "
                        "of a CF grid mapping as a JSON object with grid_mapping_name")
    u.add_argument("--standard-name", default=None, metavar="NOM",
                   help="CF standard_name of the field (default none)")
    u.add_argument("--units", default=None, metavar="UNITES",
                   help="CF units of the field (default 1)")


def _options_simulation(s):
    """The inputs of simuler_cascade."""
    s.add_argument("--x-max", type=float, required=True, help="width of the domain, > 0")
    s.add_argument("--y-max", type=float, required=True, help="height of the domain, > 0")
    s.add_argument("--r-min", type=float, required=True, help="smallest pulse size, 0 < r_min < 1")
    s.add_argument("--dx", type=float, required=True, help="grid step, > 0")
    s.add_argument("--loi", type=float, required=True,
                   help="multiplier law: " + ", ".join(f"{n} {LOIS[n]['nom']}" for n in sorted(LOIS)))
    s.add_argument("--parametres-loi", type=float, nargs=3, required=True,
                   metavar=("A", "B", "DENSITE"),
                   help="; ".join(f"law {n}: " + " ".join(p or "(ignored)" for p in LOIS[n]["parametres"])
                                  for n in sorted(LOIS)))
    s.add_argument("--motif", type=float, required=True,
                   help="pulse shape 1..8: 1 square, 2 disc, 3 and 4 shapers, 5 polygon, "
                        "6 closed spline, 7 ellipse, 8 sampled shaper")
    s.add_argument("--angle", type=float, default=0, help="1: each pulse turned by a random angle (default 0)")
    s.add_argument("--forme", metavar="FICHIER.npy", default=None,
                   help="shape data, needed by motifs 5 to 8 (outline M x 2, ellipse values, "
                        "or profile)")


def analyser(arguments=None):
    p = _Analyseur(
        prog="python3 -m cascade",
        description="Multifractal random fields as compound Poisson cascades: simulate, "
                    "zoom, one realisation per seed.", epilog=STATUTS)
    p.add_argument("--version", action="version", version=f"cascade {__version__}")
    sous = p.add_subparsers(dest="commande", required=True,
                            metavar="{simuler,zoomer,geant,verifier,desagreger,integrer}")

    s = sous.add_parser("simuler", help="simulate a field over [0, x_max] x [0, y_max]",
                        description="Simulate with simuler_cascade (help(cascade.simuler_cascade)).",
                        epilog=STATUTS)
    _options_simulation(s)
    s.add_argument("--H", type=float, default=None,
                   help="integrate each field by H, -1 < H < 1 (integrer_champ(Qr, H, dx), "
                        "mirrored borders): its spectrum times |k|^-H")
    _options_communes(s, "simulation")

    z = sous.add_parser("zoomer", help="refine a frame of a simulation down to a smaller scale",
                        description="Zoom with zoomer_cascade (help(cascade.zoomer_cascade)). "
                                    "The NetCDF and Zarr files of a zoom are in its parent's "
                                    "frame: the frame's corner is added to its coordinates.",
                        epilog=STATUTS)
    z.add_argument("--cadre", type=float, nargs=4, required=True,
                   metavar=("X", "Y", "LARGEUR", "HAUTEUR"),
                   help="lower-left corner and size of the frame, in the simulation's coordinates")
    z.add_argument("--dx", type=float, required=True, help="grid step of the new grid, > 0")
    z.add_argument("--r-min", type=float, required=True, help="new smallest pulse size, <= r_min_prec")
    z.add_argument("--r-min-prec", type=float, default=None,
                   help="smallest pulse size of the simulation being refined, < 1 (required "
                        "with --tirages; with --geant, that of the stored field by default)")
    source = z.add_mutually_exclusive_group(required=True)
    source.add_argument("--tirages", metavar="T.npy",
                        help="draw matrix of the simulation being refined (a _T.npy file)")
    source.add_argument("--geant", metavar="CHAMP.zarr",
                        help="a giant field's store (made by the geant command) instead of "
                             "--tirages and --zones: only the tiles under the frame are read")
    z.add_argument("--zones", metavar="Z.npy", default=None,
                   help="its zone list (the matching _Z.npy file), with --tirages")
    z.add_argument("--parent", metavar="FICHIER", default=None,
                   help="the parent's file, recorded in the NetCDF and Zarr files (default: "
                        "the --tirages file); a .nc or .zarr file written by cascade also "
                        "lends its origin, so that a zoom of a zoom overlays it; needs "
                        "--netcdf or --zarr")
    _options_communes(z, "zoom")

    g = sous.add_parser(
        "geant", help="make a field larger than one call, tile by tile, into a Zarr store",
        description="Make the field of simuler_cascade with one seed tile by tile, in this "
                    "process or on a Dask cluster, into a Zarr store: the same bytes as one "
                    "whole call (cascade.geant). The store opens with xarray.open_zarr; zoom "
                    "a frame of it with: zoomer --geant CHAMP.zarr.", epilog=STATUTS)
    _options_simulation(g)
    g.add_argument("--graine", type=int, default=None,
                   help="seed, 0..4294967295 (default: the current time in seconds)")
    g.add_argument("--sortie", default="geant.zarr", metavar="CHAMP.zarr",
                   help="the Zarr store to write (default ./geant.zarr); it is made in "
                        "CHAMP.zarr.partiel and takes its name once complete; the same "
                        "command again resumes an interrupted run, or does nothing once the "
                        "store is complete")
    g.add_argument("--remplacer", action="store_true",
                   help="replace a store of geant's made with other inputs (the old one stays "
                        "readable until the new one is complete; nothing that is not geant's "
                        "is ever replaced)")
    g.add_argument("--forcer", action="store_true",
                   help="write even when the store and its scratch files look too large for "
                        "the free space")
    g.add_argument("--sans-tirages", action="store_true",
                   help="write the field alone, without the tiles' draws (a store that "
                        "zoomer --geant cannot zoom)")
    g.add_argument("--tuile", type=int, nargs="+", default=None, metavar="COTE",
                   help="tile side in nodes, at least 16 (or the grid's side), or columns and "
                        "rows (default: at most 1024, evened out so that no tile is a sliver): "
                        "the chunks of Qr, one task each")
    g.add_argument("--candidats-par-tache", type=int, default=None, metavar="N",
                   help="candidates per block of the stream, one task each (default: two "
                        "blocks per Dask thread at least, 2^17 to 2^22 candidates)")
    g.add_argument("--dask", metavar="ADRESSE", default=None,
                   help="run the tasks on Dask: the address of a running scheduler "
                        "(tcp://host:8786), or local:N for N local worker processes (default: "
                        "one task after the other in this process)")
    g.add_argument("--memoire-worker", metavar="TAILLE", default=None,
                   help="memory limit of each local worker, as Dask reads it (3GB, 3e9); "
                        "needs --dask local:N")
    g.add_argument("--verifier", type=int, default=None, metavar="K",
                   help="then check K tiles (the four corners first, then drawn with the seed) "
                        "against windows of the whole call (simuler_fenetre), byte for byte; "
                        "exit status 1 if one differs")
    g.add_argument("--essai-a-blanc", action="store_true",
                   help="count and route only, without the tiles: prints the plan and the "
                        "counts (the scratch files go into a new folder beside --sortie, "
                        "always removed at the end; nothing else is written)")
    g.add_argument("--sans-progression", action="store_true", help="no progress bar")
    _options_unites(g)

    v = sous.add_parser(
        "verifier", help="check a giant field's store against windows of the whole call",
        description="Check tiles of a store made by the geant command: each one read (its "
                    "digests) and compared byte for byte with the window of its nodes "
                    "(simuler_fenetre). Prints the tiles that differ or cannot be read; exit "
                    "status 1 if there is one.", epilog=STATUTS)
    v.add_argument("store", metavar="CHAMP.zarr", help="the store")
    v.add_argument("--tuiles", type=int, default=None, metavar="K",
                   help="K tiles, the four corners first, then drawn with --graine (default: "
                        "every tile)")
    v.add_argument("--graine", type=int, default=0,
                   help="seed of the draw of the tiles to check (default 0)")
    commande_desagreger.ajouter_commande(sous, STATUTS)
    _options_integration(sous)
    return p.parse_args(arguments)


def _options_integration(sous):
    i = sous.add_parser(
        "integrer", help="integrate a field by H: its spectrum times |k|^-H",
        description="Integrate a field (a .npy file) with integrer_champ "
                    "(help(cascade.integrer_champ)) into a .npy file.", epilog=STATUTS)
    i.add_argument("--champ", required=True, metavar="CHAMP.npy", help="the field, ny x nx")
    i.add_argument("--H", type=float, required=True, help="order of integration, -1 < H < 1")
    i.add_argument("--dx", type=float, default=None, help="grid step, > 0 (default 1)")
    i.add_argument("--periodique", action="store_true",
                   help="the field is one period (default: its borders mirrored)")
    i.add_argument("--sortie", required=True, metavar="FICHIER.npy",
                   help="the integrated field, written beside and renamed at the end")


def executer_integration(a):
    """The integrer command: reads the field, integrates it, writes it; returns its path."""
    from . import integrer_champ
    champ = _lire_npy("--champ", a.champ)
    sortie = Path(a.sortie)
    if sortie.suffix != ".npy":
        raise ErreurUsage("--sortie doit etre un fichier .npy !")
    I = integrer_champ(champ, a.H, [] if a.dx is None else a.dx, 1 if a.periodique else 0)
    sortie.parent.mkdir(parents=True, exist_ok=True)
    return fichiers.ecrire_octets(sortie, lambda f: np.save(f, I), fichiers.est_un_npy)


def _lire_npy(option, chemin):
    """The numeric array of a .npy file named on the command line."""
    try:
        tableau = np.load(chemin, allow_pickle=False)
    except FileNotFoundError:
        raise ErreurUsage(f"{option} : fichier introuvable : {chemin} !") from None
    except OSError:
        raise ErreurUsage(f"{option} : fichier illisible : {chemin} !") from None
    except Exception:   # anything np.load makes of bytes that are not a .npy file
        raise ErreurUsage(f"{option} : {chemin} n'est pas un fichier .npy valide !") from None
    if not isinstance(tableau, np.ndarray):
        tableau.close()
        raise ErreurUsage(f"{option} : {chemin} n'est pas un fichier .npy valide !")
    if tableau.dtype.kind not in "biufc":
        raise ErreurUsage(f"{option} : {chemin} ne contient pas un tableau numerique !")
    return tableau


def _verifier_options(a, graine):
    if a.commande == "zoomer":
        if a.tirages is not None and a.zones is None:
            raise ErreurUsage("--tirages demande --zones Z.npy !")
        if a.tirages is not None and a.r_min_prec is None:
            raise ErreurUsage("--r-min-prec est requis avec --tirages !")
        if a.geant is not None and a.zones is not None:
            raise ErreurUsage("--zones ne sert qu'avec --tirages !")
    if a.nombre < 1:
        raise ErreurUsage("--nombre doit etre un entier strictement positif !")
    if not 0 <= graine <= GRAINE_MAX:
        raise ErreurUsage("--graine doit etre un entier de 0 a 4294967295 !")
    if graine + a.nombre - 1 > GRAINE_MAX:
        raise ErreurUsage(f"les graines {graine} a {graine + a.nombre - 1} depassent 4294967295 : "
                          "diminuez --graine ou --nombre !")
    if a.statistiques is not None and a.png:
        raise ErreurUsage("--png ne s'applique pas a --statistiques (qui ecrit .npz, et .nc "
                          "ou .zarr avec --netcdf ou --zarr) !")
    if not a.png and (a.colormap is not None or a.echelle is not None):
        raise ErreurUsage("--colormap et --echelle ne servent qu'avec --png !")
    if getattr(a, "parent", None) is not None and not (a.netcdf or a.zarr):
        raise ErreurUsage("--parent ne sert qu'avec --netcdf ou --zarr !")
    _unites(a)
    if a.dask is not None:
        _grappe_locale(a.dask)
    if a.commande == "simuler":
        _forme_demandee(a)
    sortie = Path(a.sortie).absolute()
    existant = next(p for p in (sortie, *sortie.parents) if p.exists())
    if not existant.is_dir() or not os.access(existant, os.W_OK | os.X_OK):
        raise ErreurUsage(f"--sortie : impossible d'ecrire dans {a.sortie} !")


def _unites(a):
    """The fichiers.Unites of --maille, --unite, --crs, --standard-name and --units, or
    None."""
    options = {"--maille": a.maille, "--unite": a.unite, "--crs": a.crs,
               "--standard-name": a.standard_name, "--units": a.units}
    donnees = [o for o, v in options.items() if v is not None]
    if not donnees:
        return None
    if a.commande == "geant" and a.essai_a_blanc:
        raise ErreurUsage(f"{donnees[0]} ne sert pas avec --essai-a-blanc !")
    if a.commande != "geant" and not (a.netcdf or a.zarr):
        raise ErreurUsage(f"{donnees[0]} ne sert qu'avec --netcdf ou --zarr !")
    crs = a.crs
    if crs is not None:
        if crs.isdigit():
            crs = int(crs)
        else:
            try:
                crs = json.loads(crs)
            except ValueError:
                raise ErreurUsage("--crs attend un code EPSG ou un objet JSON d'attributs CF "
                                  "(avec grid_mapping_name) !") from None
    try:
        return fichiers.Unites(maille=a.maille, unite=a.unite, crs=crs,
                               standard_name=a.standard_name, units=a.units)
    except ValueError as e:
        raise ErreurUsage(f"{e}") from None


def _avertissements(recette):
    """The warnings of cascade.fonctions for the call of the recipe, one line each."""
    from . import fonctions
    e = recette.entrees
    if recette.plugin == "simuler_cascade":
        messages = fonctions.avertissements_grille(e[2], e[3], e[0], e[1])
    else:
        c = np.ravel(np.asarray(e[0], np.float64))
        messages = fonctions.avertissements_grille(e[2], e[1], *(c[2:4] if c.size == 4 else
                                                                 (None, None)))
        messages += [m for m in [fonctions.avertissement_r_min_prec(e[3], e[4])] if m]
    for message in messages:
        print(f"attention : {message}", file=sys.stderr)


def _verifier_paquets(a):
    for voulu, module, paquet, option in ((a.netcdf, "netCDF4", "python3-netcdf4", "--netcdf"),
                                          (a.zarr, "zarr", "python3-zarr", "--zarr"),
                                          (a.dask, "distributed", "python3-distributed", "--dask")):
        if voulu:
            try:
                __import__(module)
            except ImportError:
                raise ErreurAppel(f"{option} demande le paquet Debian {paquet} !") from None


def _recette(a):
    if a.commande == "simuler":
        forme = _lire_npy("--forme", a.forme) if a.forme else None
        return recette_simulation(a.x_max, a.y_max, a.r_min, a.dx, a.loi, a.parametres_loi,
                                  a.motif, a.angle, forme, a.H)
    if a.geant is not None:
        g = _ouvrir_geant(a.geant)
        try:
            tirages, zones = g.tirages_cadre(a.cadre)
        except CascadeError as e:
            raise ErreurUsage(f"--geant : {e.message}") from None
        r_min_prec = g.r_min if a.r_min_prec is None else a.r_min_prec
        return recette_zoom(a.cadre, a.dx, a.r_min, r_min_prec, tirages, zones)
    return recette_zoom(a.cadre, a.dx, a.r_min, a.r_min_prec, _lire_npy("--tirages", a.tirages),
                        _lire_npy("--zones", a.zones))


def _ouvrir_geant(chemin, option="--geant"):
    from . import geant
    try:
        return geant.ouvrir(chemin)
    except CascadeError as e:
        raise ErreurUsage(f"{option} : {e.message}") from None
    except (OSError, KeyError, ValueError, TypeError):
        raise ErreurUsage(f"{option} : {chemin} n'est pas un champ geant ecrit par cascade !") \
            from None


def _parent(a):
    """The parent's file of a zoom's NetCDF and Zarr files, checked when it lends its
    origin."""
    if a.commande != "zoomer":
        return None
    if a.parent is None:
        return a.tirages if a.geant is None else a.geant
    if Path(a.parent).suffix in (".nc", ".zarr"):
        try:
            fichiers.origine_du_fichier(a.parent)
        except ValueError:
            raise ErreurUsage(f"--parent : {a.parent} n'est pas un fichier NetCDF ou Zarr "
                              "ecrit par cascade !") from None
    return a.parent


def _grappe_locale(adresse):
    """The number of local worker processes that --dask asks for ("local" is 2), or
    None for a scheduler's address."""
    if adresse == "local":
        return 2
    if not adresse.startswith("local:"):
        return None
    n = adresse[len("local:"):]
    if not (n.isdigit() and int(n) >= 1):
        raise ErreurUsage("--dask attend l'adresse d'un planificateur (tcp://hote:8786), local "
                          "ou local:N (N entier >= 1) !")
    return int(n)


def _client(adresse, grappe_locale=ensemble.grappe_locale):
    """The Dask client of --dask, and the local cluster it started (None for a
    scheduler's address): fermer closes both."""
    from distributed import Client
    n = _grappe_locale(adresse)
    if n is not None:
        grappe = grappe_locale(n)
        return Client(grappe), grappe
    return Client(adresse), None


def _fermer(client, grappe):
    if client is not None:
        client.close()
    if grappe is not None:
        grappe.close()


def _barre(total, sans):
    """A progress bar on standard error (none when tqdm is absent)."""
    if sans:
        return None, None
    try:
        from tqdm import tqdm
    except ImportError:
        return None, None
    barre = tqdm(total=total, unit="realisation", file=sys.stderr)
    return barre, barre.update


Travail = namedtuple("Travail", "recette graines parent commande")


def preparer(a, arguments):
    """Every check that can be made before a realisation, and the work they allow."""
    graine = int(time.time()) if a.graine is None else a.graine
    _verifier_options(a, graine)
    _verifier_paquets(a)
    recette = _recette(a)
    _avertissements(recette)
    commande = shlex.join(["python3", "-m", "cascade", *arguments])
    return Travail(recette, range(graine, graine + a.nombre), _parent(a), commande)


def _ecrire_statistiques(a, travail, stats):
    dossier = Path(a.sortie)
    dossier.mkdir(parents=True, exist_ok=True)
    base = dossier / f"{a.prefixe}_statistiques"
    graines = np.array(travail.graines, np.int64)
    chemins = [fichiers.ecrire_octets(Path(f"{base}.npz"),
                                      lambda f: fichiers.ecrire_npz(f, graines=graines, **stats),
                                      fichiers.est_un_npy)]
    if a.netcdf or a.zarr:
        recette = travail.recette
        zoom = recette.plugin == "zoomer_cascade"
        x, y = fichiers.coordonnees_grille(recette.entrees[1 if zoom else 3], *stats["moyenne"].shape)
        provenance = fichiers.attributs_provenance(recette.plugin, recette.entrees, None,
                                                   travail.commande)
        cadre = recette.entrees[0] if zoom else None
        for voulu, suffixe, ecrire in ((a.netcdf, ".nc", fichiers.ecrire_statistiques_netcdf),
                                       (a.zarr, ".zarr", fichiers.ecrire_statistiques_zarr)):
            if voulu:
                chemins.append(ecrire(Path(f"{base}{suffixe}"), stats, travail.graines, x, y,
                                      provenance, cadre=cadre, parent=travail.parent,
                                      unites=_unites(a)))
    return chemins


def executer(a, travail):
    """Makes the realisations and writes their files; returns the paths written."""
    client, grappe = _client(a.dask) if a.dask else (None, None)
    barre, progression = _barre(a.nombre, a.sans_progression)
    try:
        if a.statistiques is not None:
            ordres = tuple(a.statistiques) or (2.0,)
            stats = ensemble.statistiques(travail.recette, travail.graines, ordres, client,
                                          progression, silencieux=a.silencieux)
            return _ecrire_statistiques(a, travail, stats)
        chemins = ensemble.fichiers(
            travail.recette, travail.graines, a.sortie, a.prefixe, client, progression,
            silencieux=a.silencieux, png=a.png, colormap=a.colormap or "gris",
            echelle=a.echelle or "log", netcdf=a.netcdf, zarr=a.zarr, parent=travail.parent,
            commande=travail.commande, unites=_unites(a))
        return [c for liste in chemins for c in liste]
    finally:
        if barre is not None:
            barre.close()
        _fermer(client, grappe)


def _forme_demandee(a):
    if a.forme is None and math.isfinite(a.motif):
        motif = math.trunc(a.motif)
        if motif in FORMES_DEMANDEES:
            raise ErreurUsage(f"le motif {motif} demande --forme FICHIER.npy : "
                              f"{FORMES_DEMANDEES[motif]} !")


class _Arrets:
    """SIGINT and SIGTERM during the geant command: a KeyboardInterrupt in the main
    thread. Python drops an exception raised inside a garbage collector's callback or a
    finaliser and hands it to sys.unraisablehook: there the signal is sent again, so
    that it is never lost, and nothing is printed. Once the command takes it, both are
    ignored while the cluster stops."""

    def __init__(self):
        self.recu = None
        self.pris = False
        self.anciens = {}
        self.crochet = None

    def __enter__(self):
        import signal
        for n in (signal.SIGINT, signal.SIGTERM):
            self.anciens[n] = signal.signal(n, self._recevoir)
        self.crochet = sys.unraisablehook
        sys.unraisablehook = self._perdue
        return self

    def _recevoir(self, numero, cadre):
        if not self.pris:
            self.recu = numero
            raise KeyboardInterrupt

    def _perdue(self, exception):
        if issubclass(exception.exc_type, KeyboardInterrupt):
            if not self.pris and self.recu is not None:
                # From another thread, a moment later: sent from here, the handler would
                # raise inside this hook, and be dropped again.
                import threading
                threading.Timer(0.05, self._renvoyer).start()
            return
        self.crochet(exception)

    def _renvoyer(self):
        if not self.pris:
            os.kill(os.getpid(), self.recu)

    def ignorer(self):
        """For the local workers to start with both signals ignored: the driver alone
        takes them (a terminal or a batch system signals the whole process group)."""
        import signal
        for n in self.anciens:
            signal.signal(n, signal.SIG_IGN)

    def ecouter(self):
        import signal
        for n in self.anciens:
            signal.signal(n, self._recevoir)

    def prendre(self):
        import signal
        self.pris = True
        for n in self.anciens:
            signal.signal(n, signal.SIG_IGN)

    def __exit__(self, *exception):
        import signal
        self.pris = True
        for n, ancien in self.anciens.items():
            signal.signal(n, ancien)
        sys.unraisablehook = self.crochet
        return False


def _faire_taire_dask():
    """After an interruption, the tracebacks of the tasks cut short, which Dask logs as
    its cluster goes down: its loggers stay silent until the process ends."""
    import logging
    for nom in ("distributed", "tornado"):
        logging.getLogger(nom).setLevel(logging.CRITICAL + 1)


def _sans_allexit(enregistrement):
    """False for asyncio's note of a Dask wait cut short by an interruption (AllExit),
    which it logs from the client's thread as the wait is freed."""
    return "AllExit" not in enregistrement.getMessage()


def executer_geant(a, arguments):
    """The geant command: makes the store (or routes only), then checks tiles; returns
    the lines to print and whether every check passed. SIGINT and SIGTERM stop the
    cluster and leave a store that the same command resumes."""
    from . import geant
    graine = int(time.time()) if a.graine is None else a.graine
    if not 0 <= graine <= GRAINE_MAX:
        raise ErreurUsage("--graine doit etre un entier de 0 a 4294967295 !")
    if a.tuile is not None and len(a.tuile) > 2:
        raise ErreurUsage("--tuile attend un cote, ou les colonnes et les lignes !")
    if a.memoire_worker is not None and (a.dask is None or _grappe_locale(a.dask) is None):
        raise ErreurUsage("--memoire-worker ne sert qu'avec --dask local:N !")
    if a.verifier is not None and (a.verifier < 0 or a.essai_a_blanc):
        raise ErreurUsage("--verifier attend un entier >= 0 et ne sert pas avec --essai-a-blanc !")
    if a.essai_a_blanc and (a.remplacer or a.sans_tirages):
        raise ErreurUsage("--remplacer et --sans-tirages ne servent pas avec --essai-a-blanc !")
    _forme_demandee(a)
    if a.dask is not None:
        _grappe_locale(a.dask)
        for module, paquet in (("distributed", "python3-distributed"), ("zarr", "python3-zarr")):
            try:
                __import__(module)
            except ImportError:
                raise ErreurAppel(f"--dask demande le paquet Debian {paquet} !") from None
    sortie = Path(os.path.abspath(a.sortie))
    existant = next(p for p in (sortie.parent, *sortie.parents) if p.exists())
    if not existant.is_dir() or not os.access(existant, os.W_OK | os.X_OK):
        raise ErreurUsage(f"--sortie : impossible d'ecrire dans {sortie.parent} !")
    forme = _lire_npy("--forme", a.forme) if a.forme else None
    entrees = (a.x_max, a.y_max, a.r_min, a.dx, a.loi, a.parametres_loi, a.motif, a.angle, forme)
    tuile = None if a.tuile is None else tuple(a.tuile) if len(a.tuile) == 2 else a.tuile[0]
    options = dict(graine=graine, tuile=tuile, candidats_par_tache=a.candidats_par_tache)
    unites = _unites(a)
    if unites is not None:
        options["unites"] = unites
    geant.plan(*entrees, tuile=tuile, candidats_par_tache=a.candidats_par_tache)
    with _Arrets() as arrets:
        return _faire_geant(a, arguments, geant, entrees, options, sortie, arrets)


def _faire_geant(a, arguments, geant, entrees, options, sortie, arrets):
    client = grappe = barre = None
    interrompu = False
    lignes, bon = [], True
    try:
        if a.dask is not None:
            import logging
            logging.getLogger("asyncio").addFilter(_sans_allexit)
            arrets.ignorer()
            try:
                client, grappe = _client(a.dask, lambda n: geant.grappe_locale(
                    n, memoire=a.memoire_worker))
            finally:
                arrets.ecouter()
        if not a.sans_progression:
            try:
                from tqdm import tqdm
                # Shown after the size line: its total is set once the work is known.
                barre = tqdm(total=0, unit="task", file=sys.stderr, delay=0.5)
            except ImportError:
                pass
        if a.essai_a_blanc:
            r = geant.essai_a_blanc(*entrees, **options, client=client, progression=barre,
                                    routage=str(sortie.parent))
            lignes.append(f"{r['plan']!r}: {r['n_impulsions']} pulses, {r['n_routees']} routed "
                          f"records, at most {r['max_par_tuile']} a tile")
        else:
            g = geant.geant(sortie, *entrees, **options, client=client, progression=barre,
                            commande=shlex.join(["python3", "-m", "cascade", *arguments]),
                            remplacer=a.remplacer, forcer=a.forcer, sans_tirages=a.sans_tirages,
                            annonce=lambda ligne: print(f"geant: {ligne}", file=sys.stderr))
            lignes.append(str(sortie))
            if a.verifier:
                tuiles = geant.tuiles_a_verifier(g, a.verifier, options["graine"])
                fausses = g.verifier(tuiles)
                bon = not fausses and not fausses.non_verifiees
                lignes.append(_ligne_verification(tuiles, fausses))
    except KeyboardInterrupt:
        arrets.prendre()
        interrompu = True
        _faire_taire_dask()
        raise KeyboardInterrupt("relancez la meme commande pour reprendre" if not a.essai_a_blanc
                                else "") from None
    finally:
        if barre is not None:
            barre.close()
        try:
            _fermer(client, grappe)
        except Exception:
            if not interrompu:
                raise
    return lignes, bon


def executer_verifier(a):
    """The verifier command: the lines to print and whether every tile checked is sound."""
    from . import geant
    if a.tuiles is not None and a.tuiles < 1:
        raise ErreurUsage("--tuiles attend un entier >= 1 !")
    if not 0 <= a.graine <= GRAINE_MAX:
        raise ErreurUsage("--graine doit etre un entier de 0 a 4294967295 !")
    g = _ouvrir_geant(a.store, "verifier")
    tuiles = list(range(g.n_tuiles)) if a.tuiles is None else \
        geant.tuiles_a_verifier(g, a.tuiles, a.graine)
    fausses = g.verifier(tuiles)
    return [_ligne_verification(tuiles, fausses)], not fausses and not fausses.non_verifiees


def _ligne_verification(tuiles, fausses):
    ligne = f"verification of {len(tuiles)} tiles against windows of the whole call: "
    if fausses.non_verifiees:
        ligne += (f"tiles {fausses.non_verifiees} not checked ({fausses.refus})"
                  + (f", tiles {list(fausses)} differ" if fausses else ""))
    else:
        ligne += "identical" if not fausses else f"tiles {list(fausses)} differ"
    return ligne


def main(arguments=None):
    arguments = sys.argv[1:] if arguments is None else list(arguments)
    try:
        a = analyser(arguments)
        if a.commande == "integrer":
            print(executer_integration(a))
            return 0
        if a.commande in ("geant", "verifier"):
            lignes, bon = executer_geant(a, arguments) if a.commande == "geant" else \
                executer_verifier(a)
            for ligne in lignes:
                print(ligne)
            return 0 if bon else 1
        if a.commande == "desagreger":
            _forme_demandee(a)
            forme = _lire_npy("--forme", a.forme) if a.forme else None
            # --geant: SIGINT and SIGTERM stop the cluster and leave a store to resume.
            with _Arrets() if a.geant else contextlib.nullcontext() as arrets:
                if a.geant:
                    import logging
                    logging.getLogger("asyncio").addFilter(_sans_allexit)
                try:
                    lignes = commande_desagreger.executer(a, arguments, ErreurUsage, ErreurAppel,
                                                          forme, arrets)
                except KeyboardInterrupt:
                    if a.geant:
                        _faire_taire_dask()
                    raise
            for ligne in lignes:
                print(ligne)
            return 0
        travail = preparer(a, arguments)
        for chemin in executer(a, travail):
            print(chemin)
    except ErreurUsage as e:
        print(f"erreur : {e}", file=sys.stderr)
        return 2
    except (ErreurAppel, CascadeError) as e:
        print(f"erreur : {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"erreur : {e.strerror or e}" + (f" : {e.filename}" if e.filename else ""),
              file=sys.stderr)
        return 1
    except MemoryError:
        print("erreur : memoire insuffisante !", file=sys.stderr)
        return 1
    except KeyboardInterrupt as e:
        print("erreur : interrompu" + (f" : {e}" if str(e) else ""), file=sys.stderr)
        return 130
    except Exception as e:   # anything else still ends with one line
        texte = " ".join(str(e).split()) or type(e).__name__
        print(f"erreur : {texte} ({type(e).__name__})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    statut = main()
    if fichiers.echecs_netcdf:
        # After a failed NetCDF file, leave without the HDF5 library's clean-up, which
        # may crash on the file it could not close: the status and the line stand.
        sys.stdout.flush()
        sys.stderr.flush()
        os._exit(statut)
    sys.exit(statut)
