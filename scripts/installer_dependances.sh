#!/usr/bin/env bash
# Installs the Debian packages the build can use when they are missing (apt-get, as
# root): the compiler and CMake, GoogleTest (the C++ tests), GNU Octave with its headers
# (the Octave modules and suite), Google Benchmark (-DCASCADE_BENCH=ON), the Python
# module with its tests (pybind11, NumPy, pytest, Dask, netCDF4, tqdm, xarray), gnuplot with
# the FreeSans fonts, with which octave-cli draws the gallery without a display, and
# clang with its sanitizer and fuzzer runtimes and valgrind (the robustness checks).
set -euo pipefail
paquets=(g++ make cmake libgtest-dev octave octave-dev libbenchmark-dev
          python3-dev python3-numpy pybind11-dev python3-pytest python3-distributed
          python3-netcdf4 python3-tqdm python3-xarray gnuplot-nox fonts-freefont-otf
          clang-14 libclang-rt-14-dev valgrind)
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Ces paquets manquent ; relancez en root ou installez-les : ${manquants[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${manquants[@]}"
fi
