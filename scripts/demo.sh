#!/usr/bin/env bash
# The demo: installs what is missing (as root; as another user it checks that what the
# demo needs is there), builds the Octave modules, runs the demo in octave-cli and
# prints where the PNG images are.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/installer_dependances.sh
else
  bash scripts/installer_dependances.sh --verifier construction octave galerie \
    || { echo "La demo ne peut pas tourner : relancez en root ou installez les paquets ci-dessus" >&2; exit 1; }
fi
cmake -S . -B build -DCASCADE_OCTAVE=ON
cmake --build build -j 4 --target cascade_octave
racine="$(pwd)"
octave-cli --no-gui --norc --no-history --quiet --eval \
  "crash_dumps_octave_core(false); addpath('$racine/build/octave'); addpath('$racine/octave'); demo_cascade('$racine/build/demo');"
echo "PNG images: $racine/build/demo/"
