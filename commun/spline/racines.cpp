// Closed-form real roots of a segment's cubic, with the system's signed cube root.
#include <cmath>

#include "spline/spline.h"

namespace cascade {

double cbrt(double x) {
  if (x >= 0.0) return std::pow(x, 0.3333333333333333);
  return -std::pow(-x, 0.3333333333333333);
}

int32_t racines(double decalage, coeffs_segment s, double resultat[3]) {
  const double a = s.d == 0.0 ? 1e-12 : s.d;
  const double m = s.c / (3.0 * a);
  const double p = s.b / a - 3.0 * (m * m);
  const double q = (2.0 * (m * m) - s.b / a) * m + decalage / a;
  const double delta = 0.14814814814815 * ((p * p) * p) + q * q;
  if (delta > 1e-12) {
    const double w = std::sqrt(delta);
    const double u = cascade::cbrt((w - q) / 2.0);
    const double v = cascade::cbrt((w + q) / 2.0);
    resultat[0] = u - v - m;
    return 1;
  }
  if (delta < -1e-12) {
    const double r = std::sqrt(-1.33333333333333 * p);
    const double phi = std::acos(((1.5 * q) / p) * std::sqrt(-3.0 / p)) / 3.0;
    resultat[0] = r * std::cos(phi) - m;
    resultat[1] = r * std::cos(phi + 2.0943951023932) - m;
    resultat[2] = r * std::cos(phi + 4.18879020478639) - m;
    return 3;
  }
  resultat[0] = -cascade::cbrt(4.0 * q) - m;
  resultat[1] = cascade::cbrt(q / 2.0) - m;
  return 2;
}

}  // namespace cascade
