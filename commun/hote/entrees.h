#pragma once
// Shape, class and value tests on input arrays, shared by the plug-ins' validations.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "mex.h"

namespace cascade {

// A real, full double matrix: its data can be read as M·N doubles.
inline bool est_reel_double(const mxArray* a) {
  return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

inline bool est_scalaire(const mxArray* a) { return mxGetM(a) == 1 && mxGetN(a) == 1; }

// One row or one column of exactly n elements.
inline bool est_vecteur_de(const mxArray* a, std::size_t n) {
  return std::min(mxGetM(a), mxGetN(a)) == 1 && std::max(mxGetM(a), mxGetN(a)) == n;
}

inline double premiere_valeur(const mxArray* a) { return mxGetPr(a)[0]; }

// Whether the n values are all finite numbers: neither NaN nor infinite.
inline bool valeurs_finies(const double* v, std::size_t n) {
  return std::all_of(v, v + n, [](double x) { return std::isfinite(x); });
}

}  // namespace cascade
