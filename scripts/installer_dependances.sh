#!/usr/bin/env bash
# The Debian packages that the build and the test command use, step by step: the
# compiler, CMake and GoogleTest (the C++ tests), GNU Octave with its headers (the
# Octave modules and suites), gnuplot with the FreeSans fonts, with which octave-cli
# draws the gallery without a display, the Python module with its tests (pybind11,
# NumPy, pytest, Dask, netCDF4, Zarr, xarray, tqdm, and venv, setuptools, wheel and
# build for its wheel), Octave's netcdf package (ecrire_netcdf_cascade), valgrind, clang with its sanitizer and fuzzer
# runtimes (the fuzzing step) and Google Benchmark (-DCASCADE_BENCH=ON).
#
#   bash scripts/installer_dependances.sh               as root: installs what is missing
#   bash scripts/installer_dependances.sh --verifier    checks only, as any user
#   bash scripts/installer_dependances.sh --verifier ETAPE...   checks those steps only
#
# Run by another user than root, it checks only. A check names each missing package and
# the step that needs it, and exits with status 1 only when the build or ctest cannot
# run; a package that only a later step needs (valgrind, fuzzing, bancs) makes that step
# be skipped, with a line saying so. With step names, the status is 1 when any package of
# those steps is missing (scripts/tester_robustesse.sh asks this way before each step).
set -euo pipefail

# step | needed by the build and ctest (1) or by that step only (0) | what | packages
etapes=(
  "construction|1|la construction et les tests C++|g++ make cmake libgtest-dev libkissfft-dev"
  "octave|1|les modules et les suites Octave|octave octave-dev octave-netcdf"
  "galerie|1|la galerie et la demo (images d'octave-cli)|gnuplot-nox fonts-freefont-otf"
  "python|1|le module Python et ses tests|python3-dev python3-numpy pybind11-dev python3-pytest python3-distributed python3-netcdf4 python3-zarr python3-xarray python3-matplotlib python-matplotlib-data python3-tqdm python3-venv python3-setuptools python3-wheel python3-build"
  "valgrind|0|l'etape valgrind des controles|valgrind"
  "fuzzing|0|l'etape de fuzzing des controles|clang-14 libclang-rt-14-dev"
  "bancs|0|les bancs d'essai (-DCASCADE_BENCH=ON, scripts/banc.sh)|libbenchmark-dev"
)

installe() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

verifier=0
choisies=()
if [ "${1:-}" = "--verifier" ]; then
  verifier=1
  shift
  choisies=("$@")
elif [ $# -gt 0 ]; then
  echo "Usage : bash scripts/installer_dependances.sh [--verifier [ETAPE...]]" >&2
  exit 2
fi
# Another user than root cannot install: the run checks only.
[ $verifier = 0 ] && [ "$(id -u)" -ne 0 ] && verifier=1
for c in "${choisies[@]}"; do
  printf '%s\n' "${etapes[@]}" | grep -q "^$c|" || { echo "Etape inconnue : $c" >&2; exit 2; }
done

manquants=()           # every missing package of the steps looked at
manquants_requis=()    # those the build and ctest need
etapes_sautees=()
for ligne in "${etapes[@]}"; do
  IFS='|' read -r nom requis quoi paquets <<<"$ligne"
  if [ ${#choisies[@]} -gt 0 ] && ! printf '%s\n' "${choisies[@]}" | grep -qx "$nom"; then
    continue
  fi
  absents=()
  for p in $paquets; do
    installe "$p" || absents+=("$p")
  done
  [ ${#absents[@]} -eq 0 ] && continue
  manquants+=("${absents[@]}")
  if [ "$requis" = 1 ]; then
    manquants_requis+=("${absents[@]}")
    [ $verifier = 1 ] && echo "Manque pour $quoi (etape $nom, necessaire) : ${absents[*]}"
  else
    etapes_sautees+=("$nom")
    [ $verifier = 1 ] && echo "Manque pour $quoi (etape $nom, facultative) : ${absents[*]}"
  fi
done

if [ ${#choisies[@]} -gt 0 ]; then
  [ ${#manquants[@]} -eq 0 ]
  exit
fi
if [ ${#manquants[@]} -eq 0 ]; then
  [ $verifier = 1 ] && echo "Tous les paquets sont installes."
  exit 0
fi

if [ $verifier = 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${manquants[@]}"
  exit 0
fi

if [ ${#manquants_requis[@]} -gt 0 ]; then
  echo "La construction ou ctest ne peut pas tourner : relancez en root ou installez ${manquants_requis[*]}" >&2
  exit 1
fi
echo "Etapes facultatives sans leurs paquets : ${etapes_sautees[*]} ; scripts/tester.sh saute celles qu'il lance et le dit (en root, ce script installe tout)"
exit 0
