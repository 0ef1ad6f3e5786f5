/*
 * Minimises a sum of squared residuals over bounded parameters by damped Gauss-Newton steps, and
 * holds the small dense solvers this needs. Each iteration of levenberg_marquardt takes the
 * residuals and their finite-difference Jacobian at theta, forms the normal equations, then solves
 * and tries steps until one does not raise the sum. Matrices are row-major, and failures come back
 * as false or as an infinite sum. inverser_normales solves through the same elimination, while
 * cholesky is independent of the fit.
 */
#include "analyse/moindres_carres.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cascade {

double probleme_moindres_carres::chi2(const std::vector<double>& theta) const {
  std::vector<double> r;
  // Infinity makes a trial point outside the model's domain lose against any finite sum; at the
  // starting point it keeps the fit from iterating.
  if (!residus(theta, r)) return std::numeric_limits<double>::infinity();
  double s = 0.0;
  for (double v : r) s += v * v;
  return s;
}

double borner(double v, double bas, double haut) { return std::min(std::max(v, bas), haut); }

bool jacobien(const probleme_moindres_carres& pb, const std::vector<double>& theta, std::vector<double>& J) {
  const std::size_t n = pb.n_residus, p = theta.size();
  J.assign(n * p, 0.0);
  std::vector<double> rp, rm;
  for (std::size_t j = 0; j < p; ++j) {
    const double bas = pb.bas[j], haut = pb.haut[j];
    // Relative step with a floor: theta = 2 gives 2e-6, theta = 0 gives 1e-9. Clipping to the
    // bounds may shorten either side, hence the division by the distance really spanned.
    const double h = 1e-6 * std::max(std::fabs(theta[j]), 1e-3);
    std::vector<double> plus = theta, moins = theta;
    plus[j] = std::min(theta[j] + h, haut);
    moins[j] = std::max(theta[j] - h, bas);
    if (!pb.residus(plus, rp) || !pb.residus(moins, rm)) {
      // One side may leave the model's domain: take the other against theta.
      std::vector<double> r0;
      if (!pb.residus(theta, r0)) return false;
      // Evaluated again because the failed test above may have stopped before filling rm.
      if (pb.residus(plus, rp)) {
        rm = r0;
        moins[j] = theta[j];
      } else if (pb.residus(moins, rm)) {
        rp = r0;
        plus[j] = theta[j];
      } else {
        return false;
      }
    }
    const double pas = plus[j] - moins[j];
    // Bounds that coincide leave no step, which fails the whole Jacobian, not just this column.
    if (!(pas > 0.0)) return false;
    for (std::size_t i = 0; i < n; ++i) J[i * p + j] = (rp[i] - rm[i]) / pas;
  }
  return true;
}

// Gauss-Jordan elimination with row pivoting on a private copy of A; b becomes the solution, and
// may be left half transformed on false.
bool resoudre(std::vector<double> A, std::vector<double>& b, std::size_t p) {
  std::vector<double> s(p);
  for (std::size_t i = 0; i < p; ++i) {
    if (!(A[i * p + i] > 0.0)) return false;
    // Scaling rows and columns to a unit diagonal makes the pivot threshold independent of the
    // parameters' units. For A = 4, b = 8: s = 0.5, the scaled system is 1 y = 4, and x = 4 * 0.5
    // = 2.
    s[i] = 1.0 / std::sqrt(A[i * p + i]);
  }
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < p; ++j) A[i * p + j] *= s[i] * s[j];
    b[i] *= s[i];
  }
  for (std::size_t c = 0; c < p; ++c) {
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i < p; ++i)
      if (std::fabs(A[i * p + c]) > std::fabs(A[pivot * p + c])) pivot = i;
    if (!(std::fabs(A[pivot * p + c]) > 1e-13)) return false;
    for (std::size_t j = 0; j < p; ++j) std::swap(A[c * p + j], A[pivot * p + j]);
    std::swap(b[c], b[pivot]);
    for (std::size_t i = 0; i < p; ++i) {
      if (i == c) continue;
      const double f = A[i * p + c] / A[c * p + c];
      for (std::size_t j = 0; j < p; ++j) A[i * p + j] -= f * A[c * p + j];
      b[i] -= f * b[c];
    }
  }
  for (std::size_t i = 0; i < p; ++i) b[i] = b[i] / A[i * p + i] * s[i];
  return true;
}

// A = J'J and g = J'r, g being half the gradient of the sum of squares.
void normales(const std::vector<double>& J, const std::vector<double>& r, std::size_t n, std::size_t p,
              std::vector<double>& A, std::vector<double>& g) {
  A.assign(p * p, 0.0);
  g.assign(p, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < p; ++a) {
      g[a] += J[i * p + a] * r[i];
      for (std::size_t b = 0; b < p; ++b) A[a * p + b] += J[i * p + a] * J[i * p + b];
    }
}

bool inverser_normales(const std::vector<double>& A, std::size_t p, std::vector<double>& C) {
  C.assign(p * p, 0.0);
  for (std::size_t b = 0; b < p; ++b) {
    std::vector<double> colonne(p, 0.0);
    colonne[b] = 1.0;
    // Column b of the inverse solves A x = e_b; A is passed by value, so it is intact for the next
    // column.
    if (!resoudre(A, colonne, p)) return false;
    for (std::size_t a = 0; a < p; ++a) C[a * p + b] = colonne[a];
  }
  return true;
}

// Replaces A by its lower factor L, A = L L', reading the lower triangle only; [4 2; 2 5] gives [2
// 0; 1 2]. On false A is left partly factored.
bool cholesky(std::vector<double>& A, std::size_t n, double seuil) {
  for (std::size_t j = 0; j < n; ++j) {
    double pivot = A[j * n + j];
    for (std::size_t k = 0; k < j; ++k) pivot -= A[j * n + k] * A[j * n + k];
    // The diagonal entry is still the original one here, so seuil is the fraction of it that must
    // survive the subtractions.
    if (!(pivot > seuil * A[j * n + j])) return false;
    const double l = std::sqrt(pivot);
    A[j * n + j] = l;
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = A[i * n + j];
      for (std::size_t k = 0; k < j; ++k) v -= A[i * n + k] * A[j * n + k];
      A[i * n + j] = v / l;
    }
    for (std::size_t i = 0; i < j; ++i) A[i * n + j] = 0.0;
  }
  return true;
}

std::vector<double> levenberg_marquardt(const probleme_moindres_carres& pb, std::vector<double> theta) {
  const std::size_t n = pb.n_residus, p = theta.size();
  if (p == 0) return theta;
  double chi2 = pb.chi2(theta);
  double amortissement = 1e-3;
  std::vector<double> J, r, A, g;
  for (int iteration = 0; iteration < 500 && std::isfinite(chi2); ++iteration) {
    pb.residus(theta, r);
    if (!jacobien(pb, theta, J)) break;
    normales(J, r, n, p, A, g);
    bool progres = false;
    while (amortissement < 1e12) {
      std::vector<double> M = A, pas(p);
      for (std::size_t a = 0; a < p; ++a) {
        // Damping is proportional to each diagonal entry; the floor keeps the diagonal positive
        // for a parameter without effect on the residuals, which resoudre would otherwise refuse.
        M[a * p + a] += amortissement * std::max(A[a * p + a], 1e-300);
        pas[a] = g[a];  // the Gauss-Newton step is -(J'J)^-1 J'r
      }
      if (!resoudre(M, pas, p)) {
        amortissement *= 10.0;
        continue;
      }
      std::vector<double> essai(p);
      bool bouge = false;
      for (std::size_t a = 0; a < p; ++a) {
        essai[a] = borner(theta[a] - pas[a], pb.bas[a], pb.haut[a]);
        bouge = bouge || essai[a] != theta[a];
      }
      if (!bouge) break;
      const double chi2_essai = pb.chi2(essai);
      // theta changes only here, so the sum never rises; the damping reached carries over to the
      // next iteration.
      if (chi2_essai <= chi2) {
        double variation = 0.0;
        for (std::size_t a = 0; a < p; ++a)
          variation = std::max(variation, std::fabs(essai[a] - theta[a]) / std::max(std::fabs(theta[a]), 1e-12));
        const double gain = chi2 - chi2_essai;
        theta = essai;
        chi2 = chi2_essai;
        amortissement = std::max(amortissement / 10.0, 1e-12);
        // An accepted step of equal sum has zero gain and ends the fit.
        progres = variation > 1e-14 && gain > 1e-30;
        break;
      }
      amortissement *= 10.0;
    }
    if (!progres) break;
  }
  return theta;
}

}  // namespace cascade
