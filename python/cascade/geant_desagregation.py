"""A coarse field downscaled tile by tile into a Zarr store, for fine fields larger than
one machine (a 4096 x 4096 coarse field at facteur 16 is 65536 x 65536 fine cells).

    >>> from cascade import geant_desagregation as GD
    >>> C = np.random.default_rng(3).gamma(2.0, 1.0, (32, 32))
    >>> f = GD.desagreger_geant("fin.zarr", C, 1.0, 8, 1, [-0.05, 0.1, 1], 2, graine=7,
    ...                         conservation="lisse", r_max=4.0, tuile=16)
    >>> f
    DesagregationGeante(256 x 256 fine cells, fin.zarr)
    >>> F = f.dataarray()      # F(y, x), lazy, every chunk checked against its digest
    >>> entier = cascade.desagreger(C, 8, 1, [-0.05, 0.1, 1], 2, graine=7, D=1.0,
    ...                             conservation="lisse", r_max=4.0)
    >>> F.values.tobytes() == entier.values.tobytes()     # 'lisse': the whole call's bytes
    True

What a tile is. The fine field of the whole coarse field is never made at once; each
tile of T x T coarse cells (T * facteur fine cells a side, one chunk of the store) is
the whole call of desagreger_champ on the tile's coarse cells widened by a margin of
ceil(r_max / D) cells on every side (cut at the field's edges), cropped to the tile,
its small scales S being those of the whole field at the widened tile's place:

1. S of the whole fine grid (the fine cells' centres, pulses from r_max down to
   D/facteur, in units of r_max: the simulation desagreger_champ makes) is made once
   by cascade.geant, tile by tile, into the store <chemin>.simulation, with the bytes
   of one whole call of it whatever its size. A widened tile reads its window of it.
2. F0 = S * poids on the widened tile, then the conservation of a whole call on the
   widened tile's coarse cells (cascade._geant.conserver_tuile, the plug-in's own),
   then the tile's blocks are written.

Hence, byte for byte, a tile is the whole call of its widened tile given the whole
field's S there. With 'lisse' (a box of width D) a margin of one cell would already
make each tile the whole field's call itself: the store is then the bytes of one call
of desagreger_champ on the whole coarse field. With 'cellule' the correction of a
block is solved with all the others; its coupling decays by a factor of about 4 a
cell, so that with the margin of r_max (16 D by default) the tiles join the whole
field's call to about 1e-8 relatively (every block mean is its cell's to rounding in
both). 'globale'
needs the mean of the whole field before any tile: it is refused here.

The store holds F(y, x) with the fine cells' centres x and y ((i + 0.5) D / facteur),
the provenance and the digests its readers check. It is made beside its path in
<chemin>.partiel and takes its name once complete, with the completion last in its
consolidated metadata; a run stopped at any moment is resumed by the same call (the
finished tiles leave their marks faites/<t>); cascade.stockage_geant says how. The
simulation's store is removed once the field is complete.
"""
import math
import os
from pathlib import Path

import numpy as np

from . import _geant, fichiers
from . import geant as G
from . import stockage_geant as S
from ._version import __version__
from .desagregation import provenance

__all__ = ["desagreger_geant", "ouvrir", "DesagregationGeante", "marge_cellules"]

CONSERVATIONS = ("cellule", "lisse")
F_PARTIEL = "F_partiel"
SUFFIXE_SIMULATION = ".simulation"
# Coarse cells a tile side by default: 4096 fine cells at facteur 16.
COTE_DEFAUT = 256


def marge_cellules(r_max, D):
    """The coarse cells added on every side of a tile: the reach of the largest pulse."""
    return int(math.ceil(r_max / D))


def _verifier_grossier(C, D, facteur, conservation, poids, r_max):
    """The coarse field and its downscaling inputs, with the plug-in's messages."""
    C = np.asarray(C)
    if C.ndim != 2 or C.dtype != np.float64 or C.size == 0:
        raise G._erreur("C doit etre une matrice reelle de doubles ny x nx (une seule date dans "
                        "le cas geant) !")
    if np.isinf(C).any():
        raise G._erreur("Les valeurs de C doivent etre finies (NaN marque une cellule manquante) !")
    if (C < 0).any():
        raise G._erreur("Les valeurs de C doivent etre positives ou nulles !")
    if not (isinstance(D, (int, float, np.floating)) and math.isfinite(D) and D > 0):
        raise G._erreur("D doit etre un scalaire fini strictement positif !")
    if isinstance(facteur, bool) or not (isinstance(facteur, (int, np.integer))
                                         and 2 <= facteur <= 65536):
        raise G._erreur("facteur doit etre un entier de 2 a 65536 !")
    if conservation == "globale":
        raise G._erreur("conservation 'globale' : la moyenne de tout le champ n'est pas celle "
                        "d'une tuile, le cas geant ne la fait pas : choisissez 'cellule' ou "
                        "'lisse' !")
    if conservation not in CONSERVATIONS:
        raise G._erreur("conservation doit valoir 'cellule' ou 'lisse' dans le cas geant !")
    if not (isinstance(r_max, (int, float, np.floating)) and math.isfinite(r_max)
            and r_max > D / facteur):
        raise G._erreur("r_max doit etre un scalaire fini strictement superieur a D/facteur !")
    if poids is not None:
        if tuple(poids.shape) != (C.shape[0] * facteur, C.shape[1] * facteur) \
                or np.dtype(poids.dtype) != np.float64:
            raise G._erreur("poids doit etre une matrice (ny*facteur) x (nx*facteur) de doubles, "
                            "ou [] !")


def _grille_fine(C, D, facteur, r_max):
    """The fine simulation's x_max, y_max and dx, as the core derives them."""
    d = D / facteur
    dx = d / r_max
    nyf, nxf = C.shape[0] * facteur, C.shape[1] * facteur
    return float(nxf - 1) * dx, float(nyf - 1) * dx, dx


class _Tuiles(G.Pavage):
    """The coarse tiles, their widened windows and their fine blocks."""

    def __init__(self, ny, nx, cote, marge, facteur):
        super().__init__(nx, ny, cote, cote)
        self.marge, self.facteur = marge, facteur

    def elargie(self, t):
        """Tile t's coarse cells widened by the margin, cut at the edges: a0, b0, a1, b1
        (first column and row, ends excluded)."""
        i0, j0, nx, ny = self.fenetre(t)
        m = self.marge
        return max(0, i0 - m), max(0, j0 - m), min(self.nx, i0 + nx + m), min(self.ny, j0 + ny + m)


def _identite(entrees, C, poids_empreinte, D, facteur, conservation, r_max, graine, tuiles):
    return {"geant_format": S.FORMAT,
            "geant_entrees": {"simulation": [{"taille": list(a.shape),
                                              "valeurs": a.ravel("F").tolist()} for a in entrees],
                              "C": S.hacher(C).hex(), "poids": poids_empreinte, "D": float(D),
                              "facteur": int(facteur), "conservation": conservation,
                              "r_max": float(r_max), "marge": tuiles.marge},
            "geant_tuile": [tuiles.cote_x, tuiles.cote_y], "seed": int(graine),
            "geant_sans_tirages": True, "geant_unites": None}


def _empreinte_poids(poids, lignes=1024):
    """The digest of the weights, read by bands of rows (a Zarr array need not fit),
    their values checked on the way as the plug-in checks them."""
    if poids is None:
        return None
    import hashlib
    h = hashlib.blake2b(digest_size=S.OCTETS_EMPREINTE)
    for j in range(0, poids.shape[0], lignes):
        bande = np.ascontiguousarray(poids[j:j + lignes, :], np.float64)
        if not (np.isfinite(bande).all() and (bande >= 0).all()):
            raise G._erreur("Les valeurs de poids doivent etre finies, positives ou nulles !")
        h.update(bande.tobytes())
    return h.hexdigest()


def _creer_store(partiel, C, D, facteur, tuiles, attributs):
    import zarr
    groupe = zarr.open_group(str(partiel), mode="a")
    groupe.attrs.put(attributs)
    d = D / facteur
    for nom, n in (("x", C.shape[1] * facteur), ("y", C.shape[0] * facteur)):
        t = groupe.create_dataset(nom, data=(np.arange(n) + 0.5) * d, fill_value=np.nan,
                                  overwrite=True)
        t.attrs.update({"_ARRAY_DIMENSIONS": [nom], **(fichiers.ATTRIBUTS_X if nom == "x"
                                                      else fichiers.ATTRIBUTS_Y)})
    cote = tuiles.cote_x * facteur
    f = groupe.create_dataset(F_PARTIEL, shape=(C.shape[0] * facteur, C.shape[1] * facteur),
                              dtype="f8", fill_value=np.nan, chunks=(cote, cote), order="F",
                              overwrite=True)
    f.attrs.update({"_ARRAY_DIMENSIONS": ["y", "x"],
                    "long_name": "downscaled field: the cascade's point value at each fine "
                                 "cell's centre, block means kept as the mode says"})
    (Path(partiel) / "faites").mkdir(exist_ok=True)


def _fenetre_simulation(champ, i0, j0, i1, j1):
    """Columns [i0, i1) and rows [j0, j1) of the simulation's field, column by column,
    read one of its tiles at a time (each checked against its digest), so that no more
    than the window and one tile are held."""
    fenetre = np.empty((j1 - j0, i1 - i0), np.float64, order="F")
    for t in champ.tuiles_sous((i0, i1 - 1), (j0, j1 - 1)):
        ti, tj, nx, ny = champ.fenetre(t)
        bloc = champ.tuile(t)
        x0, x1, y0, y1 = max(i0, ti), min(i1, ti + nx), max(j0, tj), min(j1, tj + ny)
        fenetre[y0 - j0:y1 - j0, x0 - i0:x1 - i0] = bloc[y0 - tj:y1 - tj, x0 - ti:x1 - ti]
        del bloc
    return fenetre


def calculer_tuile(simulation, tuiles, t, Cw, D, r_max, mode, poids):
    """Tile t's fine block: the whole call of its widened tile (S read from the
    simulation's store, checked), cropped to the tile. Cw: the widened tile's coarse
    cells; poids: the whole field's weights, or None."""
    f = tuiles.facteur
    a0, b0, a1, b1 = tuiles.elargie(t)
    F0 = _fenetre_simulation(G.ChampGeant(simulation), a0 * f, b0 * f, a1 * f, b1 * f)
    W = None
    if poids is not None:
        W = np.asfortranarray(np.asarray(poids[b0 * f:b1 * f, a0 * f:a1 * f], np.float64))
        np.multiply(F0, W, out=F0)
    Cw = np.asfortranarray(Cw, np.float64)
    _geant.conserver_tuile(Cw, float(D), int(f), float(r_max), mode, W, F0)
    i0, j0, nx, ny = tuiles.fenetre(t)
    return F0[(j0 - b0) * f:(j0 - b0 + ny) * f, (i0 - a0) * f:(i0 - a0 + nx) * f]


def _tache_tuile(simulation, tuiles, t, Cw, D, r_max, mode, poids, chemin, identite):
    """Computes tile t into the store being made at chemin, then its mark faites/<t>
    (its digest); nothing is written into a store of other inputs."""
    import zarr
    bloc = calculer_tuile(simulation, tuiles, t, Cw, D, r_max, mode, poids)
    if not S.meme_identite(S.attributs_du_dossier(chemin) or {}, identite):
        raise G._erreur(f"{chemin} n'est plus le champ de cette tache : tuile {t} non ecrite !")
    i0, j0, _, _ = tuiles.fenetre(t)
    f = tuiles.facteur
    groupe = zarr.open_group(str(chemin), mode="r+")
    groupe[F_PARTIEL][j0 * f:j0 * f + bloc.shape[0], i0 * f:i0 * f + bloc.shape[1]] = bloc
    S.ecrire_atomique(Path(chemin) / "faites" / str(t), S.hacher(bloc))
    return t


def _faites(partiel, identite, remplacer, n_tuiles):
    """The tiles done in the store being made (all once its field is whole), or None
    when it is another run's, to be replaced."""
    return G._tuiles_faites(partiel, identite, remplacer, n_tuiles, F_PARTIEL, S.OCTETS_EMPREINTE)


def _achever(partiel, tuiles):
    """Completes the store: the tiles' digests, F under its name, the attributes and
    their digest, and last their consolidation. Each step may be made again after a
    kill."""
    import zarr
    groupe = zarr.open_group(str(partiel), mode="r+")
    attributs = dict(groupe.attrs)
    if (partiel / F_PARTIEL).exists():
        empreintes = np.zeros((tuiles.n_tuiles, S.OCTETS_EMPREINTE), np.uint8)
        for t in range(tuiles.n_tuiles):
            marque = (partiel / "faites" / str(t)).read_bytes()
            if len(marque) != S.OCTETS_EMPREINTE:
                raise G._erreur(f"{partiel} : la tuile {t} n'est pas finie !")
            empreintes[t] = np.frombuffer(marque, np.uint8)
        groupe.require_group("empreintes").create_dataset(
            "tuiles", data=empreintes, overwrite=True, fill_value=0,
            chunks=(max(1, min(tuiles.n_tuiles, 1 << 16)), S.OCTETS_EMPREINTE))
        os.rename(partiel / F_PARTIEL, partiel / "F")
    groupe = zarr.open_group(str(partiel), mode="r+")
    attributs.update({
        "geant_empreintes": {nom: S.hacher(groupe[nom][:]).hex()
                             for nom in ("x", "y", "empreintes/tuiles")},
        "geant_etat": "complet",
    })
    groupe.attrs.put(S.signer(attributs))
    zarr.consolidate_metadata(groupe.store)
    S.supprimer(partiel, garder=[n for n in os.listdir(partiel) if n != "faites"])


def _retirer_simulation(simulation):
    """Removes the simulation's store (and a stopped run's folder of it): only what
    cascade.geant wrote."""
    for chemin in (simulation, simulation.with_name(simulation.name + S.SUFFIXE_PARTIEL)):
        if S.nature(chemin)[0] in ("geant", "partiel") and not S.etrangers(chemin):
            S.supprimer(chemin)


def desagreger_geant(chemin, C, D, facteur, type_loi, parametres_loi, motif, angle=0, forme=None,
                     *, graine, conservation="cellule", poids=None, r_max=None, tuile=None,
                     client=None, progression=None, remplacer=False, forcer=False, annonce=None,
                     commande=None, mesures=None, tuile_simulation=None):
    """Downscales the coarse field C (ny x nx, one time) as desagreger_champ(C, D,
    facteur, type_loi, parametres_loi, motif, angle, forme, graine, conservation, poids,
    r_max) does, tile by tile, into the Zarr store chemin; returns its
    DesagregationGeante. Each tile is the whole call of its widened tile (see the
    module's help).

    parametres_loi is required (fit it from C with a whole call first). conservation
    'cellule' or 'lisse' ('globale' is refused). poids: None or the fine weights,
    (ny*facteur) x (nx*facteur), a NumPy or Zarr array (each task reads its window).
    r_max: default 16 D. tuile: coarse cells a tile side (default 256, at most the
    field's side), the store's chunks being tuile*facteur fine cells. client: a
    distributed.Client (None: this process). progression, remplacer, forcer, annonce:
    as cascade.geant.geant takes them. mesures: a dict that receives the seconds of
    the simulation and of the tiles. tuile_simulation: the tiles' side of the
    simulation's store, in fine cells (default cascade.geant's, at most 1024); the bytes
    do not depend on it nor on tuile."""
    import time
    if parametres_loi is None:
        raise G._erreur("parametres_loi est requis dans le cas geant : ajustez-les d'abord sur C "
                        "(un appel entier de desagreger_champ, ou cascade.ajuster) !")
    if isinstance(graine, bool) or not (isinstance(graine, (int, np.integer))
                                        and 0 <= graine <= G.GRAINE_MAX):
        raise G._erreur("graine doit etre un entier de 0 a 4294967295 !")
    r_max = 16.0 * D if r_max is None else r_max
    _verifier_grossier(C, D, facteur, conservation, poids, r_max)
    C = np.asarray(C, np.float64)
    ny, nx = C.shape
    cote = COTE_DEFAUT if tuile is None else tuile
    if isinstance(cote, bool) or not (isinstance(cote, (int, np.integer)) and cote >= 1):
        raise G._erreur("tuile doit etre un entier >= 1 (cellules grossieres d'un cote de tuile) !")
    cote = int(min(cote, max(nx, ny)))
    if cote * facteur < min(G.COTE_MINIMUM, nx * facteur, ny * facteur):
        raise G._erreur(f"tuile : chaque cote doit valoir au moins {G.COTE_MINIMUM} cellules fines !")
    tuiles = _Tuiles(ny, nx, cote, marge_cellules(r_max, D), int(facteur))
    x_max, y_max, dx = _grille_fine(C, D, facteur, r_max)
    entrees = G._entrees(x_max, y_max, dx, dx, type_loi, parametres_loi, motif, angle, forme)
    requete = G._requete(entrees)
    if (requete.nx, requete.ny) != (nx * facteur, ny * facteur):
        raise G._erreur("la grille fine ne se deduit pas exactement de x_max/dx : choisissez un "
                        "autre r_max !")
    mode = ("cellule", "lisse").index(conservation)
    cible = Path(os.path.abspath(chemin))
    partiel = cible.with_name(cible.name + S.SUFFIXE_PARTIEL)
    simulation = cible.with_name(cible.name + SUFFIXE_SIMULATION)
    identite = _identite(entrees, C, _empreinte_poids(poids), D, facteur, conservation, r_max,
                         graine, tuiles)
    if G._examiner_cible(cible, identite, remplacer):
        _retirer_simulation(simulation)
        return DesagregationGeante(chemin)
    faites = _faites(partiel, identite, remplacer, tuiles.n_tuiles)
    a_faire = tuiles.n_tuiles - len(faites or ())
    libre, _, ou = G._libre(cible.parent)
    besoin = 8.0 * nx * ny * facteur * facteur * a_faire / tuiles.n_tuiles
    if annonce is not None:
        annonce(f"{ny * facteur} x {nx * facteur} fine cells, {tuiles.n_tuiles} tiles of "
                f"{cote} x {cote} coarse cells, margin {tuiles.marge} ({a_faire} to compute), "
                f"field {S.octets_lisibles(besoin)}; {S.octets_lisibles(libre)} free in {ou}")
    G._verifier_taille([(besoin, libre, ou)], forcer)
    mesures = {} if mesures is None else mesures
    debut = time.perf_counter()
    # 1. The whole field's S, by cascade.geant (resumed or reused as it is), in its own
    # tiles (at most 1024 nodes a side): a widened tile reads the few under it.
    if a_faire:
        G.geant(simulation, x_max, y_max, dx, dx, type_loi, parametres_loi, motif, angle, forme,
                graine=graine, tuile=tuile_simulation, client=client, progression=progression,
                remplacer=remplacer,
                forcer=forcer, sans_tirages=True, annonce=annonce)
    mesures["simulation"] = time.perf_counter() - debut
    verrou = S.prendre_verrou(partiel)
    execution = G._Execution(client, progression)
    try:
        if G._examiner_cible(cible, identite, remplacer):
            S.supprimer(partiel)
            _retirer_simulation(simulation)
            return DesagregationGeante(chemin)
        faites = _faites(partiel, identite, remplacer, tuiles.n_tuiles)
        if faites is None:
            S.supprimer(partiel, garder=["verrou"])
            faites = set()
        S.nettoyer_provisoires(partiel)
        if S.attributs_du_dossier(partiel) is None:
            attributs = provenance([D, facteur, type_loi, parametres_loi, motif, angle, forme,
                                    graine, conservation, None, r_max], [graine])
            attributs["history"] = f"{attributs['date_created']} {commande or 'desagreger_geant'}"
            if poids is not None:
                attributs["poids_shape"] = list(poids.shape)
            attributs.update({"title": "downscaled field, made tile by tile",
                              "source": f"cascade {__version__}, cascade.geant_desagregation",
                              "geant_etat": "en cours"})
            attributs = {k: fichiers._pour_json(v) for k, v in attributs.items()}
            attributs.update(identite)
            _creer_store(partiel, C, D, facteur, tuiles, S.signer(attributs))
        restantes = [t for t in range(tuiles.n_tuiles) if t not in faites]
        if client is not None and isinstance(poids, np.ndarray) and restantes:
            poids = client.scatter(poids, broadcast=True)   # once to each worker
        debut = time.perf_counter()
        execution.prevoir(len(restantes))
        taches = []
        for t in restantes:
            a0, b0, a1, b1 = tuiles.elargie(t)
            taches.append(execution.soumettre(
                _tache_tuile, str(simulation), tuiles, t, C[b0:b1, a0:a1], D, r_max, mode, poids,
                str(partiel), identite, compter=True))
        execution.resultats(taches)
        mesures["tuiles"] = time.perf_counter() - debut
        _achever(partiel, tuiles)
        G._mettre_en_place(partiel, cible)
        _retirer_simulation(simulation)
    except BaseException:
        execution.annuler()
        raise
    finally:
        os.close(verrou)
    return DesagregationGeante(chemin)


def _bloc_verifie(chemin, empreintes, tuiles_x, block_info=None):
    b, a = block_info[None]["chunk-location"]
    (j0, j1), (i0, i1) = block_info[None]["array-location"]
    return G._lire_verifie(chemin, "F", (slice(j0, j1), slice(i0, i1)),
                           empreintes[b * tuiles_x + a], f"{a}_{b}")


class DesagregationGeante:
    """A complete store of desagreger_geant's, opened for reading: F lazily, every chunk
    checked against its digest. Opening refuses an incomplete or altered store."""

    def __init__(self, chemin):
        import zarr
        self.chemin = Path(chemin)
        etat, attributs = S.nature(self.chemin)
        if etat in ("absent", "autre") or (attributs or {}).get("plugin") != "desagreger_champ":
            raise G._erreur(f"{self.chemin} n'est pas un champ desagrege geant ecrit par cascade !")
        if etat != "geant":
            raise G._erreur(f"{self.chemin} est un champ geant incomplet (calcul interrompu) : "
                            "relancez le meme calcul pour le finir !")
        try:
            groupe = zarr.open_consolidated(str(self.chemin), mode="r")
            a = groupe.attrs.asdict()
            empreintes = a["geant_empreintes"]
            self.ny, self.nx = groupe["F"].shape
            self.cote = int(a["geant_tuile"][0]) * int(a["facteur"])
            self.attributs = a
        except Exception:
            a = None
        self._refuser_si(a is None or a != attributs
                         or a.get("geant_empreinte") != S.empreinte_attributs(a), "attributs")
        for nom, empreinte in empreintes.items():
            try:
                valeurs = groupe[nom][:]
            except Exception:
                valeurs = None
            self._refuser_si(valeurs is None or S.hacher(valeurs).hex() != empreinte, nom)
        self.empreintes = groupe["empreintes/tuiles"][:]
        self.tuiles_x = -(-self.nx // self.cote)
        n = self.tuiles_x * -(-self.ny // self.cote)
        self._refuser_si(self.empreintes.shape != (n, S.OCTETS_EMPREINTE), "empreintes/tuiles")
        self._refuser_si(S.compter_morceaux(self.chemin / "F") != n, "liste des morceaux de F")
        self.x, self.y = groupe["x"][:], groupe["y"][:]

    def _refuser_si(self, condition, quoi):
        if condition:
            raise G._erreur(f"{self.chemin} a ete modifie ou abime depuis son ecriture ({quoi} "
                            "ne correspond plus a son empreinte) : il est refuse !")

    def dask(self):
        """F as a lazy dask.array, one chunk per tile, each checked when read."""
        import dask.array
        cotes = (tuple(min(self.cote, self.ny - j) for j in range(0, self.ny, self.cote)),
                 tuple(min(self.cote, self.nx - i) for i in range(0, self.nx, self.cote)))
        return dask.array.map_blocks(_bloc_verifie, str(self.chemin), self.empreintes,
                                     self.tuiles_x, chunks=cotes, dtype=np.float64,
                                     meta=np.empty((0, 0), np.float64))

    def dataarray(self):
        """F as an xarray.DataArray (y, x), lazy, with the store's attributes."""
        import xarray
        attributs = {k: v for k, v in self.attributs.items() if not k.startswith("geant_")}
        return xarray.DataArray(self.dask(), dims=("y", "x"), coords={"y": self.y, "x": self.x},
                                name="F", attrs=attributs)

    def __repr__(self):
        return f"DesagregationGeante({self.ny} x {self.nx} fine cells, {self.chemin})"


def ouvrir(chemin):
    """The complete store at chemin, checked (DesagregationGeante)."""
    return DesagregationGeante(chemin)
