#!/usr/bin/env bash
# The benchmark of the plain and threaded paths: builds build-banc/ with the benchmarks
# and the Python module, runs banc_cascade, whose options it passes on (--cas=nom,...,
# --fils=defaut,2,1, --repetitions=N, --liste), then the Python lines of the cases that
# have them (bench/banc_python.py: our host's call against the positional call, the
# keyword function, the object layer and its xarray view), then the ensemble line
# (bench/banc_ensemble.py: 64 fields in one process against a local cluster of four
# workers; --ensemble=non skips it). --deux-coeurs runs them pinned to cores 0 and 1
# (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
deux_coeurs=0
ensemble=1
options=()
options_python=()
for a in "$@"; do
  case "$a" in
    --deux-coeurs) deux_coeurs=1 ;;
    --ensemble=non) ensemble=0 ;;
    --repetitions=*) options+=("$a"); options_python+=("--repetitions=$((2 * ${a#*=}))") ;;
    --cas=*) options+=("$a"); options_python+=("$a") ;;
    --liste) options+=("$a"); options_python+=("$a"); ensemble=0 ;;
    *) options+=("$a") ;;
  esac
done
bash scripts/installer_dependances.sh
cmake -S . -B build-banc -DCASCADE_BENCH=ON -DCASCADE_OCTAVE=OFF -DCASCADE_TESTS=OFF \
      -DCASCADE_PYTHON=ON >/dev/null
cmake --build build-banc -j "$(nproc)" --target banc_cascade cascade_python >/dev/null
lancer() {
  if [ "$deux_coeurs" = 1 ]; then taskset -c 0,1 "$@"; else "$@"; fi
}
lancer build-banc/bench/banc_cascade "${options[@]}"
PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_python.py "${options_python[@]}"
if [ "$ensemble" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_ensemble.py
fi
