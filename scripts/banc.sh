#!/usr/bin/env bash
# The benchmark of the plain and threaded paths: builds build-banc/ with the benchmarks
# and runs banc_cascade, whose options it passes on (--cas=nom,..., --fils=defaut,2,1,
# --repetitions=N, --liste). --deux-coeurs runs it pinned to cores 0 and 1 (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
deux_coeurs=0
options=()
for a in "$@"; do
  if [ "$a" = --deux-coeurs ]; then deux_coeurs=1; else options+=("$a"); fi
done
bash scripts/installer_dependances.sh
cmake -S . -B build-banc -DCASCADE_BENCH=ON -DCASCADE_OCTAVE=OFF -DCASCADE_TESTS=OFF \
      -DCASCADE_PYTHON=OFF >/dev/null
cmake --build build-banc -j "$(nproc)" --target banc_cascade >/dev/null
if [ "$deux_coeurs" = 1 ]; then
  exec taskset -c 0,1 build-banc/bench/banc_cascade "${options[@]}"
fi
exec build-banc/bench/banc_cascade "${options[@]}"
