"""Multifractal random fields as compound Poisson cascades: the plug-ins of the
toolbox, called from Python through the same modules as the C++ tests.

    Qr, T, Z = cascade.simuler_cascade(1, 1, 0.01, 1/256, 1, [0, 0.1, 1], 2, 0, graine=7)
    G = cascade.convertir_image(np.log(Qr))

Each function takes the plug-in's inputs in the plug-in's order and returns its
results (help(cascade.simuler_cascade) gives the call forms). Beside them, the same
calls with Python signatures (cascade.simuler, fenetre, zoomer, decouper, inserer, empiler,
depiler, convertir, plage_grise, masquer, tracer: inputs by name, named results) and
the object layer (cascade.Simulation, Composition, Pile; a field as an
xarray.DataArray):

    s = cascade.Simulation.simuler(x_max=1, y_max=1, r_min=0.01, dx=1/256, type_loi=1,
                                   parametres_loi=[0, 0.1, 1], motif=2, graine=7)
    z = s.zoomer(cadre=[0.25, 0.25, 0.5, 0.5], dx=1/512, r_min=0.002, graine=8)
    z.champ.plot() A refusal raises
CascadeError (a ValueError) with the text Octave shows, a warning comes as a
CascadeWarning, the zoom's printed line goes to standard output. Each plug-in keeps
its state across calls in one process, as it does in Octave. cascade.fichiers writes
fields as NetCDF (CF 1.8) and Zarr files with the provenance of their call.
cascade.geant makes a field larger than one call, tile by tile on a Dask cluster, into
a Zarr store with the bytes of the whole call:

    g = cascade.geant.geant("champ.zarr", 32, 32, 1/256, 1/1024, 1, [0, 0.1, 1], 2, graine=7)
"""
from ._plugins import CascadeError, CascadeWarning, NOMS, fabriquer, vers_tableau
from ._version import __version__
from .fonctions import (Ajustement, Analyse, Theorie, ajuster, analyser, convertir, decouper,
                        depiler, empiler, fenetre, inserer, masquer, plage_grise, simuler, theorie,
                        theorie_zones, tracer, zoomer)
from .fichiers import Unites
from .simulation import Composition, Pile, Simulation
from . import geant  # noqa: E402  (the module; its functions need zarr only when called)

# A function per plug-in, from the one list of them, cmake/plugins.txt (CMake writes it
# into _liste_plugins.py).
globals().update({nom: fabriquer(nom) for nom in NOMS})
from .desagregation import desagreger  # noqa: E402
from . import geant_desagregation  # noqa: E402  (a downscaling made by tiles into Zarr)

__all__ = ["CascadeError", "CascadeWarning", "__version__", "vers_tableau", *NOMS,
           "simuler", "fenetre", "zoomer", "decouper", "inserer", "empiler", "depiler", "convertir",
           "plage_grise", "masquer", "tracer", "theorie", "theorie_zones", "Theorie",
           "analyser", "Analyse", "ajuster", "Ajustement", "Simulation", "Composition", "Pile",
           "Unites", "desagreger"]
