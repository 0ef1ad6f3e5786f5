// Tangents of the not-a-knot system and the cubic coefficients of every segment.
#include <algorithm>
#include <vector>

#include "spline/spline.h"

namespace cascade {

namespace {

// Fewer than three points: no system to solve, each segment is the straight chord.
void segments_droits(const double* x, coeffs_segment* coeffs, int32_t n) {
  for (int32_t k = 0; k + 1 < n; ++k) coeffs[k] = {x[k + 1] - x[k], 0.0, 0.0};
}

}  // namespace

void coeffs_spline(const double* x, coeffs_segment* coeffs, int32_t n) {
  if (n < 3) {
    segments_droits(x, coeffs, n);
    return;
  }
  // a[j] is the diagonal of row j + 1; r holds the right-hand sides, then the tangents.
  // Outlines of up to points_sur_pile points, the usual ones, solve on the stack:
  // turning outlines run this twice per pulse.
  constexpr int32_t points_sur_pile = 64;
  double a_pile[points_sur_pile], r_pile[points_sur_pile];
  std::vector<double> a_tas, r_tas;
  double* a = a_pile;
  double* r = r_pile;
  if (n > points_sur_pile) {
    a_tas.resize(n - 2);
    r_tas.resize(n);
    a = a_tas.data();
    r = r_tas.data();
  }
  std::fill(a, a + (n - 2), 4.0);
  a[0] = 2.0;
  r[0] = 0.5 * (((-5.0 * x[0]) + 4.0 * x[1]) + x[2]);
  for (int32_t i = 1; i <= n - 2; ++i) r[i] = 3.0 * (x[i + 1] - x[i - 1]);
  r[n - 1] = 0.5 * (((5.0 * x[n - 1]) - 4.0 * x[n - 2]) - x[n - 3]);

  r[1] = r[1] - r[0];
  for (int32_t j = 1; j <= n - 3; ++j) {
    const double f = 1.0 / a[j - 1];
    r[j + 1] = r[j + 1] - f * r[j];
    a[j] = a[j] - f;
  }
  double* D = r;  // solved in place, from the last row up
  const double g = 2.0 / a[n - 3];
  D[n - 1] = (r[n - 1] - g * r[n - 2]) / (1.0 - g);
  for (int32_t k = n - 2; k >= 1; --k) D[k] = (r[k] - D[k + 1]) / a[k - 1];
  D[0] = r[0] - 2.0 * D[1];

  const double moyenne = (D[0] + D[n - 1]) / 2.0;
  D[0] = moyenne;
  D[n - 1] = moyenne;

  for (int32_t k = 0; k <= n - 2; ++k) {
    const double delta = x[k + 1] - x[k];
    coeffs[k].b = D[k];
    coeffs[k].c = 3.0 * delta - 2.0 * D[k] - D[k + 1];
    coeffs[k].d = D[k] + D[k + 1] - 2.0 * delta;
  }
}

}  // namespace cascade
