#!/usr/bin/env bash
# The whole test suite: installs what is missing (as root; as another user it checks
# that the build and ctest can run), builds every module for our own host, for GNU
# Octave and for Python, runs the C++ tests, the Octave suites, the package test and the
# Python tests (ctest), the C++ suite once more as one process in a shuffled order, then
# the checked runs (sanitizers, valgrind, ThreadSanitizer, fuzzing; a step whose tool is
# not installed is skipped with a line saying so), and ends with each suite's closing
# line, the Octave suite's last.
# CASCADE_JOBS sets the parallel build and test jobs (default: the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
taches=${CASCADE_JOBS:-$(nproc)}
bash scripts/installer_dependances.sh
cmake -S . -B build -DCASCADE_OCTAVE=ON -DCASCADE_PYTHON=ON
cmake --build build -j "$taches"
cd build
statut=0
ctest --output-on-failure -j "$taches" || statut=1

# ctest runs each C++ test in a process of its own: run them all in one process too, in
# a shuffled order with a fixed seed, so that no test can depend on what ran before it.
graine_melange=4242
echo "== tests_cascade in one process, shuffled (--gtest_shuffle --gtest_random_seed=$graine_melange)"
rc_melange=0
(cd tests && ./tests_cascade --gtest_shuffle --gtest_random_seed=$graine_melange) > melange.txt 2>&1 \
  || rc_melange=$?
reussis=$(grep -E '^\[  PASSED  \] [0-9]+ test' melange.txt | grep -oE '[0-9]+' | head -n 1 || true)
echoues=$(grep -E '^\[  FAILED  \] [0-9]+ test' melange.txt | grep -oE '[0-9]+' | head -n 1 || true)
if [ "$rc_melange" != 0 ]; then
  statut=1
  grep -E -B 5 -A 20 'Failure|\[  FAILED  \]' melange.txt | head -n 80
  # A process that stopped before its summary counts as one failure.
  [ -n "$echoues" ] || { echo "  tests_cascade stopped with status $rc_melange, log build/melange.txt"; echoues=1; }
fi
ligne_melange="melange: ${reussis:-0} passed, ${echoues:-0} failed"
echo "$ligne_melange"
# ctest shows a passing test's output only in its log: keep each Octave suite's line.
resume=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { suite = $3 }
  suite ~ /^octave_/ && /^[0-9]+ passed, [0-9]+ failed/ { ligne[suite] = $0 }
  END { for (s in ligne) if (s != "octave_suite") print s ": " ligne[s];
        if ("octave_suite" in ligne) print "octave_suite: " ligne["octave_suite"] }
' Testing/Temporary/LastTest.log)
bash ../scripts/tester_robustesse.sh || statut=1
echo "== summary"
echo "$ligne_melange"
echo "$resume"
exit $statut
