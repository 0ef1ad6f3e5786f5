// Closed-form real roots of a segment's cubic, with the system's signed cube root.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "spline/spline.h"

namespace cascade {
namespace {

// The cubic reduced to s³ + p·s + q = 0 with t = s − m, and its discriminant.
struct cubique_reduite {
  double m, p, q, delta;
};

inline cubique_reduite reduire(double decalage, coeffs_segment s) {
  const double a = s.d == 0.0 ? 1e-12 : s.d;
  const double m = s.c / (3.0 * a);
  const double p = s.b / a - 3.0 * (m * m);
  const double q = (2.0 * (m * m) - s.b / a) * m + decalage / a;
  const double delta = 0.14814814814815 * ((p * p) * p) + q * q;
  return {m, p, q, delta};
}

inline bool dans_segment(double t) { return t >= 0.0 && t <= 1.0; }

// Bounds of cbrt(x) without its pow: a cheap estimate, then a check in exact terms
// that the true cube root lies strictly inside [estimate·0.97, estimate·1.03]. pow
// is within one ulp of x^0.3333333333333333, which differs from the cube root by less
// than 2e-14 of it over the whole double range, so the widened bounds hold cbrt(x).
// False when nothing is proven (zero is exact; tiny, huge or non-finite values are
// left to cbrt itself).
bool encadrer_cbrt(double x, double& bas, double& haut) {
  if (x == 0.0) {
    bas = haut = 0.0;
    return true;
  }
  const double a = std::fabs(x);
  if (!(a >= 1e-290 && a <= 1e290)) return false;
  // The exponent divided by three on the bit pattern, then one Newton step.
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  bits = bits / 3 + (static_cast<uint64_t>(682) << 52);
  double y;
  std::memcpy(&y, &bits, sizeof y);
  y = (2.0 * y + a / (y * y)) / 3.0;
  const double y_bas = y * 0.97;
  const double y_haut = y * 1.03;
  // Each cube below carries under 3e-16 of relative rounding, far inside the margin.
  if (!((y_bas * y_bas) * y_bas <= a * (1.0 - 1e-12))) return false;
  if (!((y_haut * y_haut) * y_haut >= a * (1.0 + 1e-12))) return false;
  bas = y_bas * 0.999999;
  haut = y_haut * 1.000001;
  if (x < 0.0) {
    const double b = bas;
    bas = -haut;
    haut = -b;
  }
  return true;
}

}  // namespace

double cbrt(double x) {
  if (x >= 0.0) return std::pow(x, 0.3333333333333333);
  return -std::pow(-x, 0.3333333333333333);
}

int32_t racines(double decalage, coeffs_segment s, double resultat[3]) {
  const cubique_reduite c = reduire(decalage, s);
  const double m = c.m, p = c.p, q = c.q, delta = c.delta;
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

// The same roots as racines, those in [0, 1] only, in the same order and to the bit.
// A root costs its cube roots or its cosine only when its rounded value cannot be
// shown to fall outside [0, 1]: rounding is monotone, so bounds on each operand of
// the final subtraction bound the rounded root. NaN bounds prove nothing and leave the
// root to be computed.
int32_t racines_dans_segment(double decalage, coeffs_segment s, double resultat[3]) {
  const cubique_reduite c = reduire(decalage, s);
  const double m = c.m, p = c.p, q = c.q, delta = c.delta;
  if (delta > 1e-12) {
    const double w = std::sqrt(delta);
    const double A = (w - q) / 2.0;
    const double B = (w + q) / 2.0;
    double u_bas, u_haut, v_bas, v_haut;
    if (encadrer_cbrt(A, u_bas, u_haut) && encadrer_cbrt(B, v_bas, v_haut)) {
      if ((u_haut - v_bas) - m < 0.0 || (u_bas - v_haut) - m > 1.0) return 0;
    }
    const double t = cascade::cbrt(A) - cascade::cbrt(B) - m;
    resultat[0] = t;
    return dans_segment(t) ? 1 : 0;
  }
  if (delta < -1e-12) {
    const double r = std::sqrt(-1.33333333333333 * p);
    // phi = acos(.)/3 lies in [0, pi/3], so the three cosines lie within these bounds
    // (with room for rounding); r ≥ 0, so r·cos is bounded by r times them.
    static constexpr double cos_bas[3] = {0.49, -1.0, -0.51};
    static constexpr double cos_haut[3] = {1.0, -0.49, 0.51};
    bool possible[3];
    bool aucune = true;
    for (int k = 0; k < 3; ++k) {
      possible[k] = !((r * cos_haut[k]) - m < 0.0 || (r * cos_bas[k]) - m > 1.0);
      aucune = aucune && !possible[k];
    }
    if (aucune) return 0;
    const double phi = std::acos(((1.5 * q) / p) * std::sqrt(-3.0 / p)) / 3.0;
    static constexpr double decalages[3] = {0.0, 2.0943951023932, 4.18879020478639};
    int32_t n = 0;
    for (int k = 0; k < 3; ++k) {
      if (!possible[k]) continue;
      const double t = r * std::cos(k == 0 ? phi : phi + decalages[k]) - m;
      if (dans_segment(t)) resultat[n++] = t;
    }
    return n;
  }
  const double t0 = -cascade::cbrt(4.0 * q) - m;
  const double t1 = cascade::cbrt(q / 2.0) - m;
  int32_t n = 0;
  if (dans_segment(t0)) resultat[n++] = t0;
  if (dans_segment(t1)) resultat[n++] = t1;
  return n;
}

}  // namespace cascade
