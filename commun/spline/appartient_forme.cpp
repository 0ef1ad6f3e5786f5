// Point in closed spline outline by counting crossings of a half-line.
#include "spline/spline.h"

namespace cascade {

int16_t appartient_forme(const coeffs_segment* coeffs_x, const coeffs_segment* coeffs_y,
                         const double* xs, const double* ys, int32_t n, double px,
                         double py) {
  int32_t compte = 0;
  double t_racines[3];
  for (int32_t j = 0; j + 1 < n; ++j) {
    const int32_t nr = racines(xs[j] - px, coeffs_x[j], t_racines);
    const coeffs_segment& cy = coeffs_y[j];
    for (int32_t k = 0; k < nr; ++k) {
      const double t = t_racines[k];
      if (!(t >= 0.0 && t <= 1.0)) continue;
      const double Y = ((cy.d * t + cy.c) * t + cy.b) * t + ys[j];
      if (py <= Y) ++compte;
    }
  }
  return static_cast<int16_t>(compte % 2);
}

}  // namespace cascade
