"""Builds the Python package cascade with CMake: the extension, our host library and the
plug-in modules are compiled in setuptools' temporary folder, then CMake's install
component "python" lays the whole package out in the wheel's tree. The metadata is in
pyproject.toml."""
import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

RACINE = Path(__file__).resolve().parent


def _taches(demande):
    """Parallel compile jobs: build_ext's --parallel, else CMAKE_BUILD_PARALLEL_LEVEL,
    else the cores this process may run on."""
    if demande:
        return int(demande)
    niveau = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    return int(niveau) if niveau.isdigit() and int(niveau) > 0 else len(os.sched_getaffinity(0))


class construire_avec_cmake(build_ext):
    """Configures, builds and installs the CMake project instead of compiling sources."""

    def build_extension(self, extension):
        # The installed tree's root: get_ext_fullpath gives <racine>/cascade/_hote....so.
        destination = Path(self.get_ext_fullpath(extension.name)).resolve().parents[1]
        construction = Path(self.build_temp).resolve() / "cmake"
        configuration = [
            "cmake", "-S", str(RACINE), "-B", str(construction),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DCASCADE_PYTHON_EXECUTABLE={sys.executable}",
            "-DCASCADE_PYTHON=ON", "-DCASCADE_TESTS=OFF", "-DCASCADE_BENCH=OFF",
            "-DCASCADE_OCTAVE=OFF", "-DCASCADE_MATLAB=OFF", "-DCASCADE_FUZZ=OFF",
        ]
        subprocess.run(configuration, check=True)
        subprocess.run(["cmake", "--build", str(construction), "--target", "cascade_python",
                        "--parallel", str(_taches(self.parallel))], check=True)
        subprocess.run(["cmake", "--install", str(construction), "--component", "python",
                        "--prefix", str(destination), "--strip"], check=True)


setup(
    ext_modules=[Extension("cascade._hote", sources=[])],
    cmdclass={"build_ext": construire_avec_cmake},
    # setuptools' own work folder, apart from the CMake build folder build/.
    options={"build": {"build_base": "build-python"}},
)
