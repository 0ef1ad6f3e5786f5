#!/usr/bin/env bash
# The benchmark of the plain and threaded paths: builds build-banc/ with the benchmarks
# and the Python module, runs banc_cascade, whose options it passes on (--cas=nom,...,
# --fils=defaut,2,1, --repetitions=N, --liste), then the Python lines of the cases that
# have them (bench/banc_python.py: our host's call against the positional call, the
# keyword function, the object layer and its xarray view), and bench/banc_analyse.py
# (analyser_champ's trace moments, threaded and plain, beside NumPy's; skipped by
# --cas and --liste). --deux-coeurs runs them pinned to cores 0 and 1 (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
deux_coeurs=0
options=()
options_python=()
options_analyse=()
analyse=1
for a in "$@"; do
  case "$a" in
    --deux-coeurs) deux_coeurs=1 ;;
    --repetitions=*) options+=("$a"); options_python+=("--repetitions=$((2 * ${a#*=}))")
                     options_analyse+=("$a") ;;
    --cas=*|--liste) options+=("$a"); options_python+=("$a"); analyse=0 ;;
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
if [ "$analyse" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_analyse.py "${options_analyse[@]}"
fi
