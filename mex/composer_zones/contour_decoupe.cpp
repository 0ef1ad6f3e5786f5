// The cutting outline: its spline coefficients and its box.
#include "composition.h"

namespace cascade::composer_zones {

// Derives one spline per coordinate, n_points - 1 segments each, and accumulates the outline's box
// segment by segment; x and y are kept as pointers, so the caller's arrays must outlive the
// result.
contour_decoupe preparer_contour(int32_t n_points, const double* x, const double* y) {
  contour_decoupe c;
  c.n_points = n_points;
  c.x = x;
  c.y = y;
  c.coeffs_x.resize(static_cast<std::size_t>(n_points - 1));
  c.coeffs_y.resize(static_cast<std::size_t>(n_points - 1));
  coeffs_spline(x, c.coeffs_x.data(), n_points);
  coeffs_spline(y, c.coeffs_y.data(), n_points);
  for (int32_t s = 0; s < n_points - 1; ++s) {
    bornes(c.coeffs_x[s], x[s], &c.x_min, &c.x_max);
    bornes(c.coeffs_y[s], y[s], &c.y_min, &c.y_max);
  }
  return c;
}

}  // namespace cascade::composer_zones
