#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds every module for our own host
# and for GNU Octave, runs the C++ tests and the Octave suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer_dependances.sh
cmake -S . -B build -DCASCADE_OCTAVE=ON
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)"
bash ../scripts/tester_robustesse.sh
