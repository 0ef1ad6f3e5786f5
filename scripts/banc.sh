#!/usr/bin/env bash
# The benchmark of the plain and threaded paths: builds build-banc/ with the benchmarks
# and the Python module, runs banc_cascade, whose options it passes on (--cas=nom,...,
# --fils=defaut,2,1, --repetitions=N, --liste), then the Python lines of the cases that
# have them (bench/banc_python.py: our host's call against the positional call, the
# keyword function, the object layer and its xarray view), then, when Octave is there,
# the one-zone zoom in Octave on the plain and threaded paths (bench/banc_zoom_octave.m,
# through the native modules, then the MEX modules),
# the ensemble line (bench/banc_ensemble.py: 64 fields in one process against a local
# cluster of four workers; --ensemble=non skips it) and bench/banc_analyse.py
# (analyser_champ's trace moments, threaded and plain, beside NumPy's), the downscaling
# (bench/banc_desagregation.py: one member against a
# plain simulation, 20 members against a RainFARM-style downscaler), and last the
# host's cost in Octave (bench/banc_octave.m: the 2049 x 2049 simulations of the cases
# carre, disque, cos_carre and ellipse through the native and MEX modules beside
# Octave's ones, modules that only create and fill the same arrays and the plain path).
# --cas and --liste skip the ensemble and analysis lines; --cas keeps the host's cost
# of the cases it names. --deux-coeurs runs them all pinned to cores 0 and 1 (taskset).
# --geant adds the giant fields' benchmark (bench/banc_geant.py --complet: fields of
# 16385, 32769 and 46341 nodes a side on four local workers, about 40 GB of disk at
# its peak in a temporary folder) and the giant downscaling's
# (bench/banc_desagregation_geant.py: 512^2 coarse cells at factor 16 on four workers of
# 3 GB against the whole threaded call).
set -euo pipefail
cd "$(dirname "$0")/.."
deux_coeurs=0
geant=0
ensemble=1
options=()
options_python=()
repetitions_octave=6
zoom_octave=1
options_analyse=()
analyse=1
hote_octave=1
cas_hote="'carre', 'disque', 'cos_carre', 'ellipse'"
for a in "$@"; do
  case "$a" in
    --deux-coeurs) deux_coeurs=1 ;;
    --geant) geant=1 ;;
    --ensemble=non) ensemble=0 ;;
    --repetitions=*) options+=("$a"); options_python+=("--repetitions=$((2 * ${a#*=}))")
                     repetitions_octave=$((2 * ${a#*=})); options_analyse+=("$a") ;;
    --cas=*) options+=("$a"); options_python+=("$a"); analyse=0; ensemble=0
             case ",${a#*=}," in *,zoom_ellipses,*) ;; *) zoom_octave=0 ;; esac
             cas_hote=""
             for c in carre disque cos_carre ellipse; do
               case ",${a#*=}," in *,"$c",*) cas_hote="${cas_hote:+$cas_hote, }'$c'" ;; esac
             done
             [ -n "$cas_hote" ] || hote_octave=0 ;;
    --liste) options+=("$a"); options_python+=("$a"); zoom_octave=0; analyse=0; ensemble=0
             hote_octave=0 ;;
    *) options+=("$a") ;;
  esac
done
command -v octave-cli >/dev/null && command -v mkoctfile >/dev/null || { zoom_octave=0; hote_octave=0; }
bash scripts/installer_dependances.sh
octave=OFF
cibles_octave=()
if [ "$zoom_octave" = 1 ]; then
  octave=ON
  cibles_octave=(simuler_cascade_octave zoomer_cascade_octave simuler_cascade_natif
                 zoomer_cascade_natif)
fi
if [ "$hote_octave" = 1 ]; then
  octave=ON
  cibles_octave+=(simuler_cascade_octave simuler_cascade_natif remplir_natif remplir_mex)
fi
cmake -S . -B build-banc -DCASCADE_BENCH=ON -DCASCADE_OCTAVE="$octave" -DCASCADE_TESTS=OFF \
      -DCASCADE_PYTHON=ON >/dev/null
cmake --build build-banc -j "$(nproc)" --target banc_cascade cascade_python \
      "${cibles_octave[@]}" >/dev/null
lancer() {
  if [ "$deux_coeurs" = 1 ]; then taskset -c 0,1 "$@"; else "$@"; fi
}
lancer build-banc/bench/banc_cascade "${options[@]}"
PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_python.py "${options_python[@]}"
if [ "$zoom_octave" = 1 ]; then
  for modules in octave_natif:natives octave:MEX; do
    lancer octave-cli --no-gui -q --eval \
        "addpath('build-banc/${modules%%:*}'); addpath('bench'); banc_zoom_octave($repetitions_octave, '${modules#*:}')"
  done
fi
if [ "$analyse" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_analyse.py "${options_analyse[@]}"
fi
if [ "$ensemble" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_ensemble.py
fi
if [ "$analyse" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_desagregation.py
fi
if [ "$hote_octave" = 1 ]; then
  lancer octave-cli --no-gui -q --eval \
      "addpath('bench'); banc_octave($repetitions_octave / 2, 2, '$PWD/build-banc/octave_natif', '$PWD/build-banc/octave', '$PWD/build-banc/octave_banc', {$cas_hote})"
fi
if [ "$geant" = 1 ]; then
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_geant.py --complet
  PYTHONPATH=build-banc/python lancer /usr/bin/python3 bench/banc_desagregation_geant.py
fi
