/*
 * Fits one spline per axis through the outline's points, then evaluates both axes at the same
 * parameters, writing all x before all y. It needs n ≥ 2 and k ≥ 1.
 */
#include "trace.h"

#include <vector>

#include "spline/spline.h"

namespace cascade::tracer_spline {

namespace {

// Horner form; t = 0 gives debut exactly, so each segment starts on its outline point.
inline double valeur(coeffs_segment s, double debut, double t) {
  return ((s.d * t + s.c) * t + s.b) * t + debut;
}

}  // namespace

void echantillonner(const double* points, int32_t n, int32_t k, double* sortie) {
  const double* xs = points;
  const double* ys = points + n;
  std::vector<coeffs_segment> coeffs_x(n - 1);
  std::vector<coeffs_segment> coeffs_y(n - 1);
  coeffs_spline(xs, coeffs_x.data(), n);
  coeffs_spline(ys, coeffs_y.data(), n);

  const std::size_t lignes = lignes_echantillons(n, k);
  double* colonne_x = sortie;
  double* colonne_y = sortie + lignes;
  const double h = 1.0 / k;
  std::size_t ligne = 0;
  // t stops at (k − 1)/k, leaving a segment's end to the next one. With n = 4 and k = 2, rows 0 to
  // 5 are filled here and row 6 closes the curve.
  for (int32_t i = 0; i < n - 1; ++i) {
    for (int32_t s = 0; s < k; ++s, ++ligne) {
      const double t = h * s;
      colonne_x[ligne] = valeur(coeffs_x[i], xs[i], t);
      colonne_y[ligne] = valeur(coeffs_y[i], ys[i], t);
    }
  }
  colonne_x[ligne] = colonne_x[0];
  colonne_y[ligne] = colonne_y[0];
}

}  // namespace cascade::tracer_spline
