#!/usr/bin/env bash
# The checked runs of the test suite, after the ordinary one (scripts/tester.sh):
#   1. the C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/, every report fatal), error paths included;
#   2. the C++ tests of the ordinary build (build/) under valgrind memcheck, sharded;
#   3. the C++ tests built with ThreadSanitizer (build-tsan/): the plug-ins take their
#      threaded path by default, so every test exercises it (all but the calibration's
#      recovery table and the calibration of the errors, too slow there);
#   4. every fuzz harness for a bounded time (scripts/fuzzer.sh --total, about 120 s).
# Each step prints its own line "<step>: N passed, N failed"; the last line adds them up.
# A step whose own tool is not installed (valgrind; clang and its fuzzer runtime) is
# skipped with a line saying so, and named again before the last line.
# Exit status 1 when any step reports a fault. CASCADE_JOBS sets the parallel jobs
# (default: the core count).
set -uo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
taches=${CASCADE_JOBS:-$(nproc)}
total_reussis=0
total_echecs=0
sautees=()

debut_etape=$SECONDS
compter() {  # <step> <passed> <failed>
  echo "  ($(( SECONDS - debut_etape )) s)"
  debut_etape=$SECONDS
  echo "$1: $2 passed, $3 failed"
  total_reussis=$((total_reussis + $2))
  total_echecs=$((total_echecs + $3))
}

# construire <folder> <sanitizers>: a gcc build of the tests and modules.
construire() {
  local dossier=$1 sanitizers=$2
  mkdir -p "$dossier"
  { cmake -S . -B "$dossier" -DCASCADE_SANITIZERS="$sanitizers" -DCASCADE_OCTAVE=OFF \
      -DCASCADE_MATLAB=OFF -DCASCADE_PYTHON=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
    && cmake --build "$dossier" -j "$taches"; } > "$dossier/construction.log" 2>&1 \
    || { tail -n 40 "$dossier/construction.log"; return 1; }
}

# outil_present <step>: whether the packages of that step are installed; if not, says
# that the step is skipped and which packages it lacks.
outil_present() {
  local manque
  if manque=$(bash scripts/installer_dependances.sh --verifier "$1"); then return 0; fi
  echo "$1: saute, outil absent. $manque"
  sautees+=("$1")
  return 1
}

# ctest's own count, from its line "N% tests passed, F tests failed out of T".
compter_ctest() {  # <step> <ctest output file>
  local ligne total echecs
  ligne=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -n 1)
  if [ -z "$ligne" ]; then compter "$1" 0 1; return; fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$ligne")
  echecs=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$ligne")
  compter "$1" $((total - echecs)) "$echecs"
}

# 1. AddressSanitizer and UndefinedBehaviorSanitizer.
echo "== sanitizers (AddressSanitizer, UndefinedBehaviorSanitizer) : build-asan/"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The leak check does not scan thread-local storage: its walk of the dynamic thread-local
# blocks faults on a module unloaded and another loaded in its place (our host loads a
# fresh module for each compared path). A block reached only from thread-local storage
# would be reported as a leak, so this can add reports, never hide one.
export LSAN_OPTIONS=use_tls=0
if construire build-asan address,undefined; then
  (cd build-asan && ctest --output-on-failure -j "$taches") > build-asan/ctest.txt 2>&1
  grep -E -A 40 'Failed|\*\*\*' build-asan/ctest.txt | head -n 80
  compter_ctest sanitizers build-asan/ctest.txt
else
  compter sanitizers 0 1
fi
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# 2. Valgrind memcheck on the ordinary build. Death tests are left out: their child
# process faults on purpose.
echo "== valgrind memcheck : build/tests/tests_cascade"
if outil_present valgrind; then
  if [ ! -x build/tests/tests_cascade ]; then
    mkdir -p build
    { cmake -S . -B build && cmake --build build -j "$taches"; } > build/construction.log 2>&1 \
      || tail -n 40 build/construction.log
  fi
  if [ -x build/tests/tests_cascade ]; then
    rm -rf build/valgrind && mkdir -p build/valgrind
    morceaux=$(( taches < 8 ? taches : 8 ))
    for ((i = 0; i < morceaux; i++)); do
      (cd build/tests && GTEST_TOTAL_SHARDS=$morceaux GTEST_SHARD_INDEX=$i \
         valgrind --error-exitcode=99 --errors-for-leak-kinds=definite --leak-check=full \
           --show-leak-kinds=definite --quiet ./tests_cascade --gtest_filter='-*DeathTest*' \
           > "$racine/build/valgrind/morceau_$i.txt" 2>&1
       echo $? > "$racine/build/valgrind/statut_$i") &
    done
    wait
    reussis=0
    echecs=0
    for ((i = 0; i < morceaux; i++)); do
      journal=build/valgrind/morceau_$i.txt
      r=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$journal" | grep -oE '[0-9]+' | head -n 1)
      f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$journal" | grep -oE '[0-9]+' | head -n 1)
      reussis=$((reussis + ${r:-0}))
      echecs=$((echecs + ${f:-0}))
      statut=$(cat "build/valgrind/statut_$i")
      if [ "$statut" = 99 ] || { [ "$statut" != 0 ] && [ -z "$f" ]; }; then
        echo "  morceau $i : erreurs de memcheck (statut $statut), journal $journal"
        grep -E -A 20 '^==[0-9]+== [A-Z]' "$journal" | head -n 60
        echecs=$((echecs + 1))
      fi
    done
    compter valgrind "$reussis" "$echecs"
  else
    compter valgrind 0 1
  fi
fi

# 3. ThreadSanitizer. The computing entries take the threaded path by default, on as
# many threads as cores, so the whole suite exercises it; CASCADE_TESTS_TSAN (a ctest
# regular expression) narrows the run.
echo "== ThreadSanitizer : build-tsan/${CASCADE_TESTS_TSAN:+, tests ${CASCADE_TESTS_TSAN}}"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# The calibration's recovery table and the calibration of the errors (hundreds of seeded
# simulations and fits, bootstraps included: one to three minutes natively) would take
# tens of minutes here; their simulations' and bootstraps' threaded paths are the ones
# the rest of the suite runs under the race detector.
if construire build-tsan thread; then
  (cd build-tsan && ctest --output-on-failure -j "$taches" \
     -E '^AjustementEnsembles[.]|^BootstrapEnsembles[.]CalibrationDesJeuxCaches$' \
     ${CASCADE_TESTS_TSAN:+-R "$CASCADE_TESTS_TSAN"}) > build-tsan/ctest.txt 2>&1
  grep -E -A 40 'Failed|\*\*\*' build-tsan/ctest.txt | head -n 80
  compter_ctest tsan build-tsan/ctest.txt
else
  compter tsan 0 1
fi
unset TSAN_OPTIONS

# 4. Bounded fuzzing.
echo "== fuzzing : build-fuzz/"
if outil_present fuzzing; then
  mkdir -p build-fuzz
  bash scripts/fuzzer.sh --total "${CASCADE_FUZZ_SECONDES:-120}" > build-fuzz/fuzzing.txt 2>&1
  cat build-fuzz/fuzzing.txt
  ligne=$(grep -E '^fuzzing: [0-9]+ passed, [0-9]+ failed$' build-fuzz/fuzzing.txt | tail -n 1)
  echo "  ($(( SECONDS - debut_etape )) s)"
  if [ -n "$ligne" ]; then
    total_reussis=$((total_reussis + $(sed -E 's/fuzzing: ([0-9]+) passed.*/\1/' <<<"$ligne")))
    total_echecs=$((total_echecs + $(sed -E 's/.*passed, ([0-9]+) failed/\1/' <<<"$ligne")))
  else
    compter fuzzing 0 1
  fi
fi

if [ ${#sautees[@]} -gt 0 ]; then
  echo "robustesse: etapes sautees faute de leurs outils : ${sautees[*]}"
fi
echo "robustesse: $total_reussis passed, $total_echecs failed"
(( total_echecs == 0 ))
