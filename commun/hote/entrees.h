#pragma once
// Shape, class and value tests on input arrays, shared by the plug-ins' validations.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

// A real full double 1 × 1 array.
inline bool scalaire_double(const mxArray* a) { return est_reel_double(a) && est_scalaire(a); }

// A strictly positive scalar into v, else the message; NaN is not positive.
inline const char* lire_positif(const mxArray* a, const char* message, double& v) {
  if (!(scalaire_double(a) && premiere_valeur(a) > 0.0)) return message;
  v = premiere_valeur(a);
  return nullptr;
}

// An integer-valued scalar: truncated toward zero to an unsigned 32-bit integer and
// tested against [premier, dernier]. NaN and values outside the 32-bit range fail the
// range test before any conversion.
inline const char* lire_entier(const mxArray* a, uint32_t premier, uint32_t dernier,
                               const char* message_scalaire, const char* message_plage,
                               int32_t& n) {
  if (!scalaire_double(a)) return message_scalaire;
  const double v = premiere_valeur(a);
  if (!(v > -1.0 && v < 4294967296.0)) return message_plage;
  const uint32_t entier = static_cast<uint32_t>(v);
  if (entier < premier || entier > dernier) return message_plage;
  n = static_cast<int32_t>(entier);
  return nullptr;
}

}  // namespace cascade
