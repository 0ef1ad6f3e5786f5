#pragma once
// Shape, class and value tests on input views, shared by the plug-ins' validations.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "hote/interface.h"

namespace cascade {

using hote::vue_entree;

// A real, full double matrix: its data can be read as lignes·colonnes doubles.
inline bool est_reel_double(const vue_entree& a) {
  return a.classe == hote::classe_element::reel_double && !a.complexe && !a.creux;
}

// A real, full matrix of the class.
inline bool est_reel_de_classe(const vue_entree& a, hote::classe_element classe) {
  return a.classe == classe && !a.complexe && !a.creux;
}

inline bool est_scalaire(const vue_entree& a) { return a.lignes == 1 && a.colonnes == 1; }

// One row or one column of exactly n elements.
inline bool est_vecteur_de(const vue_entree& a, std::size_t n) {
  return std::min(a.lignes, a.colonnes) == 1 && std::max(a.lignes, a.colonnes) == n;
}

inline double premiere_valeur(const vue_entree& a) { return a.reels()[0]; }

// Whether the n values are all finite numbers: neither NaN nor infinite.
inline bool valeurs_finies(const double* v, std::size_t n) {
  return std::all_of(v, v + n, [](double x) { return std::isfinite(x); });
}

// A real full double 1 × 1 array.
inline bool scalaire_double(const vue_entree& a) { return est_reel_double(a) && est_scalaire(a); }

// A finite double with no fractional part.
inline bool est_entier(double v) { return std::isfinite(v) && v == std::trunc(v); }

// A seed given as a number: an integer-valued double scalar of 0 to 2^32 - 1, else the message.
inline const char* lire_graine_explicite(const vue_entree& a, uint32_t& graine) {
  if (!(scalaire_double(a) && est_entier(premiere_valeur(a)) && premiere_valeur(a) >= 0.0 &&
        premiere_valeur(a) <= 4294967295.0))
    return "graine doit etre un entier de 0 a 4294967295 !";
  graine = static_cast<uint32_t>(premiere_valeur(a));
  return nullptr;
}

// A strictly positive scalar into v, else the message; NaN is not positive.
inline const char* lire_positif(const vue_entree& a, const char* message, double& v) {
  if (!(scalaire_double(a) && premiere_valeur(a) > 0.0)) return message;
  v = premiere_valeur(a);
  return nullptr;
}

// An integer-valued scalar: truncated toward zero to an unsigned 32-bit integer and
// tested against [premier, dernier]. NaN and values outside the 32-bit range fail the
// range test before any conversion.
inline const char* lire_entier(const vue_entree& a, uint32_t premier, uint32_t dernier,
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

// The same reading into a mode enumeration (a law type, a motif), converted once here.
template <class Mode>
inline const char* lire_mode(const vue_entree& a, uint32_t premier, uint32_t dernier,
                             const char* message_scalaire, const char* message_plage, Mode& mode) {
  int32_t n = 0;
  if (const char* refus = lire_entier(a, premier, dernier, message_scalaire, message_plage, n))
    return refus;
  mode = static_cast<Mode>(n);
  return nullptr;
}

}  // namespace cascade
