#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds every module for our own host,
# for GNU Octave and for Python, runs the C++ tests, the Octave suites, the package test
# and the Python tests (ctest), then the checked runs (sanitizers, valgrind,
# ThreadSanitizer, fuzzing), and ends with each suite's closing line, the Octave suite's
# last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer_dependances.sh
cmake -S . -B build -DCASCADE_OCTAVE=ON
cmake --build build -j "$(nproc)"
cd build
statut=0
ctest --output-on-failure -j "$(nproc)" || statut=1
# ctest shows a passing test's output only in its log: keep each Octave suite's line.
resume=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { suite = $3 }
  suite ~ /^octave_/ && /^[0-9]+ passed, [0-9]+ failed/ { ligne[suite] = $0 }
  END { for (s in ligne) if (s != "octave_suite") print s ": " ligne[s];
        if ("octave_suite" in ligne) print "octave_suite: " ligne["octave_suite"] }
' Testing/Temporary/LastTest.log)
bash ../scripts/tester_robustesse.sh || statut=1
echo "== summary"
echo "$resume"
exit $statut
