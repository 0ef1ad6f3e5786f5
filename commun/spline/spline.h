#pragma once
// The cubic spline of a closed outline, its bounds, its cubic roots and the
// point-in-outline test.
#include <cstdint>

namespace cascade {

// Coefficients of t, t² and t³ of one segment on one axis; the constant term is the
// segment's start point.
struct coeffs_segment {
  double b;
  double c;
  double d;
};

// Fills the n - 1 segments of one axis from its n point values (not-a-knot system,
// end tangents averaged). n = 3 gives non-finite coefficients; callers refuse it where
// it matters. n < 3 gives straight segments.
void coeffs_spline(const double* valeurs, coeffs_segment* coeffs, int32_t n);

// Roots of the derivative b + 2c·t + 3d·t²: 0, 1 or 2 values written.
int32_t racines_derivee(coeffs_segment s, double racines[2]);

// Widens [*minimum, *maximum] by the segment's values at its derivative's roots in
// [0, 1] and at its two ends t = 0 and t = 1.
void bornes(coeffs_segment s, double debut, double* minimum, double* maximum);

// The system's own signed cube root: ±pow(|x|, 0.3333333333333333).
double cbrt(double x);

// Real roots of decalage + b·t + c·t² + d·t³ = 0: 1, 2 or 3 values written.
int32_t racines(double decalage, coeffs_segment s, double resultat[3]);

// The roots of racines that lie in [0, 1], bit for bit and in its order: 0 to 3 values
// written. Skips the cube roots and cosines of roots proven to lie outside.
int32_t racines_dans_segment(double decalage, coeffs_segment s, double resultat[3]);

// Calls croisement(Y) for every crossing of the closed outline of n points with the line
// of first coordinate px: Y is the second coordinate at each root t in [0, 1] of each
// segment's first-axis cubic, in segment order and root order.
template <class Croisement>
void pour_chaque_croisement(const coeffs_segment* coeffs_x, const coeffs_segment* coeffs_y,
                            const double* xs, const double* ys, int32_t n, double px,
                            Croisement&& croisement) {
  double t_racines[3];
  for (int32_t j = 0; j + 1 < n; ++j) {
    const int32_t nr = racines_dans_segment(xs[j] - px, coeffs_x[j], t_racines);
    const coeffs_segment& cy = coeffs_y[j];
    for (int32_t k = 0; k < nr; ++k) {
      const double t = t_racines[k];
      croisement(((cy.d * t + cy.c) * t + cy.b) * t + ys[j]);
    }
  }
}

// 1 when (px, py) lies inside the closed outline of n points, by counting the crossings
// of the half-line towards increasing second coordinate; else 0.
int16_t appartient_forme(const coeffs_segment* coeffs_x, const coeffs_segment* coeffs_y,
                         const double* xs, const double* ys, int32_t n, double px, double py);

}  // namespace cascade
