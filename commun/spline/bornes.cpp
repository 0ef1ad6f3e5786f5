// Where a segment's derivative vanishes, and the running bounds of an outline.
#include <cmath>

#include "spline/spline.h"

namespace cascade {

int32_t racines_derivee(coeffs_segment s, double racines[2]) {
  const double A = s.d == 0.0 ? 3e-12 : 3.0 * s.d;
  const double B = 2.0 * s.c;
  const double delta = B * B - (4.0 * A) * s.b;
  if (delta > 1e-12) {
    const double rd = std::sqrt(delta);
    racines[0] = (-B - rd) / (2.0 * A);
    racines[1] = (rd - B) / (2.0 * A);
    return 2;
  }
  if (delta < -1e-12) return 0;
  racines[0] = -B / (2.0 * A);
  return 1;
}

namespace {

inline void elargir(coeffs_segment s, double debut, double t, double* minimum,
                    double* maximum) {
  const double v = ((s.d * t + s.c) * t + s.b) * t + debut;
  if (v < *minimum) *minimum = v;
  if (v > *maximum) *maximum = v;
}

}  // namespace

void bornes(coeffs_segment s, double debut, double* minimum, double* maximum) {
  double racines[2];
  const int32_t n = racines_derivee(s, racines);
  for (int32_t k = 0; k < n; ++k) {
    const double t = racines[k];
    if (t >= 0.0 && t <= 1.0) elargir(s, debut, t, minimum, maximum);
  }
  // The ends too: an extreme reached exactly at a point can leave both neighbouring
  // segments' roots a rounding step outside [0, 1].
  elargir(s, debut, 0.0, minimum, maximum);
  elargir(s, debut, 1.0, minimum, maximum);
}

}  // namespace cascade
