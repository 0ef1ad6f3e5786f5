# The compile flags that the toolbox's bit-faithful arithmetic rests on, for every build:
# CMake's targets and the Octave package's Makefile (paquet/Makefile.in) take them from
# here. No contraction into fused multiply-adds, no fast-math, no type-based aliasing.
set(CASCADE_DRAPEAUX_NUMERIQUES -ffp-contract=off -fno-fast-math -fno-strict-aliasing)
