#!/usr/bin/env bash
# Runs every fuzz harness (fuzz/) on a copy of its seed corpus, several at once.
#   bash scripts/fuzzer.sh [SECONDES]     each harness runs SECONDES (default 3600)
#   bash scripts/fuzzer.sh --total S      all harnesses share about S seconds of wall time
# Builds build-fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# first. The seed corpora in fuzz/corpus/ are never written: each run works in
# build-fuzz/essais/<harness>/ (corpus copy, log, reproducers of any fault). Ends with the
# line "fuzzing: N passed, N failed", one count per harness; exit status 1 on any fault.
# CASCADE_JOBS sets the build's parallel jobs and the number of harnesses run at once
# (default: the core count).
set -uo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)

par_harnais=3600
total=""
case "${1:-}" in
  --total) total=${2:?"--total demande un nombre de secondes"} ;;
  "") ;;
  *) par_harnais=$1 ;;
esac

harnais=(liste_zones tirages simuler_cascade zoomer_cascade composer_zones pile_etats
         convertir_image masquer_image tracer_spline theorie_cascade
         analyser_champ ajuster_cascade)
taches=${CASCADE_JOBS:-$(nproc)}
simultanes=$(( taches < ${#harnais[@]} ? taches : ${#harnais[@]} ))
(( simultanes >= 1 )) || simultanes=1
if [ -n "$total" ]; then
  # Harnesses run in waves of $simultanes: each gets its share of the total.
  vagues=$(( (${#harnais[@]} + simultanes - 1) / simultanes ))
  par_harnais=$(( total / vagues ))
  (( par_harnais >= 5 )) || par_harnais=5
fi

construction=build-fuzz
mkdir -p "$construction"
if ! { CC=clang-14 CXX=clang++-14 cmake -S . -B "$construction" -DCASCADE_FUZZ=ON \
         -DCASCADE_SANITIZERS=address,undefined -DCASCADE_TESTS=OFF -DCASCADE_OCTAVE=OFF \
         -DCASCADE_MATLAB=OFF -DCASCADE_PYTHON=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
       && cmake --build "$construction" -j "$taches"; } > "$construction/construction.log" 2>&1; then
  tail -n 40 "$construction/construction.log"
  echo "fuzzing: 0 passed, ${#harnais[@]} failed"
  exit 1
fi

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

essais="$racine/$construction/essais"
lancer() {
  local h=$1 dossier="$essais/$1"
  rm -rf "$dossier"
  mkdir -p "$dossier/corpus" "$dossier/travail"
  cp "$racine/fuzz/corpus/$h/"* "$dossier/corpus/"
  # In its own working folder: the stack harness writes "pile.dat" there.
  (cd "$dossier/travail" &&
   "$racine/$construction/fuzz/fuzz_$h" -max_total_time="$par_harnais" -rss_limit_mb=2048 \
     -max_len=16384 -timeout=30 -print_final_stats=1 -artifact_prefix="$dossier/" \
     "$dossier/corpus" > "$dossier/journal.txt" 2>&1)
  echo $? > "$dossier/statut"
}

echo "fuzzing: ${#harnais[@]} harnais, ${par_harnais} s chacun, ${simultanes} a la fois"
for h in "${harnais[@]}"; do
  while (( $(jobs -rp | wc -l) >= simultanes )); do wait -n; done
  lancer "$h" &
done
wait

reussis=0
echecs=0
for h in "${harnais[@]}"; do
  dossier="$essais/$h"
  statut=$(cat "$dossier/statut" 2>/dev/null || echo 1)
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dossier/journal.txt" | grep -o '[0-9]*$')
  if [ "$statut" = 0 ]; then
    reussis=$((reussis + 1))
    echo "  $h : aucun defaut (${executions:-?} entrees)"
  else
    echecs=$((echecs + 1))
    echo "  $h : DEFAUT (statut $statut), journal $dossier/journal.txt"
    grep -E -A 30 'ERROR|defaut de|SUMMARY' "$dossier/journal.txt" | head -n 40
    ls "$dossier"/crash-* "$dossier"/leak-* "$dossier"/timeout-* "$dossier"/oom-* 2>/dev/null
  fi
done
echo "fuzzing: $reussis passed, $echecs failed"
(( echecs == 0 ))
