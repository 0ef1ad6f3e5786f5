#!/usr/bin/env bash
# The demo: installs what is missing, builds the Octave modules, runs the demo in
# octave-cli and prints where the PNG images are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer_dependances.sh
cmake -S . -B build -DCASCADE_OCTAVE=ON
cmake --build build -j 4 --target cascade_octave
octave-cli --no-gui --norc --no-history --quiet --eval \
  "crash_dumps_octave_core(false); addpath('build/octave'); addpath('octave'); demo_cascade('build/demo');"
echo "PNG images: $(pwd)/build/demo/"
