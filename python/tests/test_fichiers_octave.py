"""ecrire_netcdf_cascade in Octave writes the file that ecrire_netcdf writes in Python
for the same seeded simulation and zoom: same dimensions, variables, attributes in the
same order with the same types, same bytes; only the date differs."""
import os
import subprocess

import netCDF4
import numpy as np
import pytest

import cascade
from cascade import fichiers
from test_fichiers import verifier_cf

OCTAVE = os.environ.get("CASCADE_OCTAVE_CLI")
pytestmark = pytest.mark.skipif(not OCTAVE, reason="Octave is not configured (CASCADE_OCTAVE_CLI)")

SIMULATION = [1, 0.5, 0.05, 1 / 32, 2, [1, 0, 1], 6, 1,
              np.array([[0.3, 0.0], [0.0, 0.3], [-0.3, 0.0], [0.0, -0.3], [0.3, 0.0]])]
ZOOM = [[0.25, 0.125, 0.5, 0.25], 1 / 64, 0.02, 0.05]
SCRIPT = """
setenv('CASCADE_GRAINE', '42');
entrees = {1, 0.5, 0.05, 1/32, 2, [1 0 1], 6, 1, [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.3 0]};
[Qr, T, Z, x, y] = simuler_cascade(entrees{:});
ecrire_netcdf_cascade('s.nc', Qr, x, y, 'simuler_cascade', entrees, 42);
setenv('CASCADE_GRAINE', '43');
zoom = {[0.25 0.125 0.5 0.25], 1/64, 0.02, 0.05, T, Z};
[Q1, T1, Z1, x1, y1] = zoomer_cascade(zoom{:});
ecrire_netcdf_cascade('z.nc', Q1, x1, y1, 'zoomer_cascade', zoom, 43, 's.nc');
"""


def contenu(chemin):
    """Everything of a file but its date: dimensions, variables with their attributes
    and bytes, global attributes in order with their types."""
    def attributs(objet):
        sortie = []
        for nom in objet.ncattrs():
            v = objet.getncattr(nom)
            if nom in ("date_created", "history"):
                v = v.split(" ", 1)[1] if nom == "history" else "date"
            sortie.append((nom, type(v).__name__, np.asarray(v).dtype.str, np.asarray(v).tolist()))
        return sortie
    with netCDF4.Dataset(chemin) as nc:
        assert nc.data_model == "NETCDF4"
        return {"dimensions": [(d.name, d.size) for d in nc.dimensions.values()],
                "attributs": attributs(nc),
                "variables": [(v.name, v.dimensions, v.dtype.str, v.chunking(), v.filters(),
                               attributs(v), v[:].data.tobytes()) for v in nc.variables.values()]}


def test_octave_ecrit_le_fichier_de_python(tmp_path, monkeypatch):
    (tmp_path / "octave").mkdir()
    (tmp_path / "python").mkdir()
    fini = subprocess.run(
        [OCTAVE, "--no-gui", "--norc", "--no-history", "--quiet", "--eval",
         f"crash_dumps_octave_core(false); addpath('{os.environ['CASCADE_OCTAVE_MODULES']}');"
         + SCRIPT.replace("\n", " ")],
        cwd=tmp_path / "octave", capture_output=True, text=True, timeout=300)
    assert fini.returncode == 0, fini.stderr

    monkeypatch.chdir(tmp_path / "python")
    Qr, T, Z, x, y = cascade.simuler_cascade(*SIMULATION, nargout=5, graine=42)
    fichiers.ecrire_netcdf("s.nc", Qr, x, y,
                           fichiers.attributs_provenance("simuler_cascade", SIMULATION, 42))
    zoom = ZOOM + [T, Z]
    Q1, _, _, x1, y1 = cascade.zoomer_cascade(*zoom, nargout=5, graine=43, silencieux=True)
    fichiers.ecrire_netcdf("z.nc", Q1, x1, y1, fichiers.attributs_provenance("zoomer_cascade", zoom, 43),
                           cadre=ZOOM[0], parent="s.nc")

    for nom in ("s.nc", "z.nc"):
        octave, python = contenu(tmp_path / "octave" / nom), contenu(tmp_path / "python" / nom)
        for partie in ("dimensions", "attributs", "variables"):
            assert octave[partie] == python[partie], (nom, partie)
        with netCDF4.Dataset(tmp_path / "octave" / nom) as nc:
            verifier_cf(nc, ["Qr"])
    with netCDF4.Dataset(tmp_path / "octave" / "z.nc") as nc:
        np.testing.assert_array_equal(nc["x"][:], x1.ravel() + 0.25)
        np.testing.assert_array_equal(nc.cadre, ZOOM[0])
