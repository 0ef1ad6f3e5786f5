#pragma once
// Bounded non-linear least squares: Levenberg-Marquardt on a vector of residuals, with
// central-difference Jacobians and each step projected on the parameters' bounds, and
// the normal-equation tools the errors of a fit need. Knows nothing of what is fitted.
#include <cstddef>
#include <functional>
#include <vector>

namespace cascade {

// The residuals r(theta) of p parameters held in [bas, haut]. residus fills r with
// n_residus values and returns false when one of them is not finite.
struct probleme_moindres_carres {
  std::size_t n_residus = 0;
  std::vector<double> bas, haut;
  std::function<bool(const std::vector<double>& theta, std::vector<double>& r)> residus;

  // The sum of the squared residuals, infinite where they are not finite.
  double chi2(const std::vector<double>& theta) const;
};

// v held in [bas, haut].
double borner(double v, double bas, double haut);

// The Jacobian of the residuals (n x p, row-major) by central differences of step
// 1e-6·max(|theta|, 1e-3), one-sided at a bound or where one side leaves the residuals'
// domain. false when the residuals are not finite around theta.
bool jacobien(const probleme_moindres_carres& pb, const std::vector<double>& theta, std::vector<double>& J);

// Solves A x = b (p x p, row-major) in place of b by Gauss-Jordan with partial pivoting;
// false when a pivot falls below 1e-13 of the matrix's scale (A is scaled to unit
// diagonal first) or a diagonal term is not positive.
bool resoudre(std::vector<double> A, std::vector<double>& b, std::size_t p);

// J'J and J'r of an n x p Jacobian.
void normales(const std::vector<double>& J, const std::vector<double>& r, std::size_t n, std::size_t p,
              std::vector<double>& A, std::vector<double>& g);

// (J'J)^-1 (p x p, row-major) from A = J'J, column by column; false when A is singular.
bool inverser_normales(const std::vector<double>& A, std::size_t p, std::vector<double>& C);

// The lower Cholesky factor L of a symmetric n x n matrix A = L L' (row-major), in place
// of A (the upper triangle zeroed); false when a pivot L_ii² falls below seuil times A_ii
// (A not positive definite to that margin).
bool cholesky(std::vector<double>& A, std::size_t n, double seuil);

// Levenberg-Marquardt from theta: at most 500 steps, the damping from 1e-3 divided by
// 10 after a step that lowers chi² and multiplied by 10 otherwise (up to 1e12); stops
// when a step no longer moves the parameters by more than 1e-14 relatively or lowers
// chi² by more than 1e-30. Deterministic.
std::vector<double> levenberg_marquardt(const probleme_moindres_carres& pb, std::vector<double> theta);

}  // namespace cascade
