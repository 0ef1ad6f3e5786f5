// Law 4, log-stable: W = exp(Y), Y an alpha-stable variable totally skewed to the left
// (beta = -1), alpha in (0, 2]; a = alpha, b = C (>= 0). Its parametrisation:
//
//   ln E[W^q] = C·(q^alpha - q)/(alpha - 1)   (alpha != 1),   C·q·ln q   (alpha = 1),
//
// for every q >= 0, so that E[W] = 1 (L = 0) and the cascade approaches a universal
// multifractal, K(q) ≈ C1/(alpha - 1)·(q^alpha - q), as the density grows at fixed C1.
// Negative orders diverge but at alpha = 2, where Y is Gaussian (mean -C, variance 2C).
//
// Y = sigma·X + m, X standard (S_alpha(1, -1, 0)) by the Chambers-Mallows-Stuck method
// from two words per pulse: V = pi·(u1 - 1/2) and E = -ln(u2), each u = (word + 1/2)·2^-32,
// strictly inside (0, 1), so that a word of 0 gives neither an infinite E nor V at the
// interval's end. With sigma^alpha = -C·cos(pi·alpha/2)/(alpha - 1) the Laplace transform
// E[exp(q·sigma·X)] = exp(-sigma^alpha·q^alpha/cos(pi·alpha/2)) gives the law above with
// m = -C/(alpha - 1); sigma·S, S = |cos(pi·alpha/2)|^(-1/alpha) the method's own factor,
// is (C/|alpha - 1|)^(1/alpha). At alpha = 1, sigma = pi·C/2 and m = -(2/pi)·sigma·ln sigma;
// at alpha = 2, Y = -C + 2·sqrt(C·E)·sin V exactly.
#include <cmath>
#include <limits>

#include "lois/lois.h"

namespace cascade {
namespace {

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr double pi = 3.141592653589793;

const char* refus(const loi& l) {
  if (!(l.a > 0.0 && l.a <= 2.0))
    return "Le parametre alpha doit etre strictement positif et inferieur ou egal a 2 !";
  if (!(l.b >= 0.0)) return "Le parametre C doit etre positif !";
  return nullptr;
}

// alpha is bounded by its own check.
const char* refus_non_fini(const loi& l) {
  if (!std::isfinite(l.b)) return "Le parametre C doit etre fini !";
  return nullptr;
}

// Within 1e-8 of 1 the general form loses to rounding what it gains over alpha = 1's
// (its shift -C/(alpha - 1) and its term in X nearly cancel): the law is taken at
// alpha = 1 there, by the moments as by the draws, which moves ln E[W^q] by less than
// 1e-8·C·q·ln²q.
double alpha_de(double alpha) { return std::fabs(alpha - 1.0) < 1e-8 ? 1.0 : alpha; }

// (s^alpha - s)/(alpha - 1) for s > 0, written s·expm1((alpha - 1)·ln s)/(alpha - 1) so
// that it stays exact near alpha = 1, and s·ln s at alpha = 1.
double puissance_reduite(double alpha, double s) {
  const double ln_s = std::log(s);
  if (alpha == 1.0) return s * ln_s;
  return s * std::expm1((alpha - 1.0) * ln_s) / (alpha - 1.0);
}

double moment(const loi& l, double s) {
  const double alpha = alpha_de(l.a), C = l.b;
  if (s == 0.0 || C == 0.0) return 1.0;
  if (s < 0.0) return alpha == 2.0 ? std::exp(C * (s * s - s)) : infini;
  return std::exp(C * puissance_reduite(alpha, s));
}

// d/ds E[W^s] = E[W^s]·C·(alpha·s^(alpha-1) - 1)/(alpha - 1), written
// C·(alpha·expm1((alpha - 1)·ln s)/(alpha - 1) + 1), C·(ln s + 1) at alpha = 1.
double derivee_moment(const loi& l, double s) {
  const double alpha = alpha_de(l.a), C = l.b;
  if (C == 0.0) return 0.0;
  if (alpha == 2.0) return C * (2.0 * s - 1.0) * moment(l, s);
  if (s < 0.0) return infini;
  if (s == 0.0) return alpha > 1.0 ? -C / (alpha - 1.0) : -infini;
  const double ln_s = std::log(s);
  const double pente = alpha == 1.0 ? ln_s + 1.0 : alpha * std::expm1((alpha - 1.0) * ln_s) / (alpha - 1.0) + 1.0;
  return C * pente * moment(l, s);
}

double alpha_universel(const loi& l) { return l.a; }

normalisation_loi normalisation_de(const loi& l) {
  normalisation_loi n;
  n.L = 0.0;
  n.K = -l.densite * (moment(l, 2.0) - 1.0);
  return n;
}

// c[0] alpha, c[1] the factor of X (sigma at alpha = 1, 2·sqrt(C) at alpha = 2, else the
// logarithm of sigma·S), c[2] the shift m, c[3] alpha·B, B the method's angle shift
// (-pi/2 below 1, pi/alpha - pi/2 above).
loi_preparee preparer(const loi& l) {
  const double alpha = alpha_de(l.a), C = l.b;
  loi_preparee p;
  p.c[0] = alpha;
  if (alpha == 1.0) {
    const double sigma = pi * C / 2.0;
    p.c[1] = sigma;
    p.c[2] = C == 0.0 ? 0.0 : -(2.0 / pi) * sigma * std::log(sigma);
  } else if (alpha == 2.0) {
    p.c[1] = 2.0 * std::sqrt(C);
    p.c[2] = -C;
  } else {
    p.c[1] = std::log(C / std::fabs(alpha - 1.0)) / alpha;
    p.c[2] = -C / (alpha - 1.0);
    p.c[3] = alpha < 1.0 ? -alpha * (pi / 2.0) : pi - alpha * (pi / 2.0);
  }
  return p;
}

// The uniform of a word strictly inside (0, 1).
double uniforme_ouverte(uint32_t mot) { return (static_cast<double>(mot) + 0.5) * 0x1p-32; }

double w(const loi_preparee& p, const uint32_t* mots, double) {
  const double alpha = p.c[0];
  const double V = pi * (uniforme_ouverte(mots[0]) - 0.5);
  const double E = -std::log(uniforme_ouverte(mots[1]));
  if (alpha == 2.0) return std::exp(p.c[2] + p.c[1] * (std::sqrt(E) * std::sin(V)));
  if (alpha == 1.0) {
    const double d = pi / 2.0 - V;
    const double X = (2.0 / pi) * (d * std::tan(V) + std::log((pi / 2.0) * E * std::cos(V) / d));
    return std::exp(p.c[2] + p.c[1] * X);
  }
  // sigma·S·sin(t)/cos(V)^(1/alpha)·(cos(V - t)/E)^((1 - alpha)/alpha), t = alpha·(V + B),
  // summed as logarithms: its powers, huge or tiny for a small alpha, never meet as
  // 0·inf, and C = 0 gives Y = 0.
  const double t = alpha * V + p.c[3];
  const double sinus = std::sin(t);
  const double ln_x = std::log(std::fabs(sinus)) - std::log(std::cos(V)) / alpha +
                      (1.0 - alpha) / alpha * (std::log(std::cos(V - t)) - std::log(E));
  const double x = std::exp(p.c[1] + ln_x);
  return std::exp(p.c[2] + (sinus < 0.0 ? -x : x));
}

}  // namespace

extern const description_loi loi_log_stable{
    // number, name, parameter names
    type_de_loi::log_stable, "log-stable", {"alpha", "C", "densite"},
    // checks, normalisation, moments and derivative, universal alpha, shapers' law
    refus, refus_non_fini, normalisation_de, moment, derivee_moment, alpha_universel, nullptr,
    // draws: words, words per pulse, preparation, W
    mots_de_loi::par_impulsion, 2, preparer, w,
    // fit bounds (low, high), starting values, a free a's stand-in in the checks, b read
    {1e-3, 0.0, 1e-9}, {2.0, 50.0, 1e6}, {1.5, 0.1, 1.0}, 1.5, true,
    // fit start grid of a and b, mu tied to b
    {{0.1, 2.0, 20, false}, {1e-4, 10.0, 41, true}}, false};

}  // namespace cascade
