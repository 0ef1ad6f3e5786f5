// Point in closed spline outline by counting crossings of a half-line.
#include "spline/spline.h"

namespace cascade {

int16_t appartient_forme(const coeffs_segment* coeffs_x, const coeffs_segment* coeffs_y,
                         const double* xs, const double* ys, int32_t n, double px,
                         double py) {
  int32_t compte = 0;
  pour_chaque_croisement(coeffs_x, coeffs_y, xs, ys, n, px, [&](double Y) {
    if (py <= Y) ++compte;
  });
  return static_cast<int16_t>(compte % 2);
}

}  // namespace cascade
