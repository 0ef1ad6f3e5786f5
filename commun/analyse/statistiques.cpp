/*
 * Fits lines, averages, computes resampling errors and inverts Fisher's distribution on plain
 * vectors, with no state kept between calls. Too little data shows in the result itself, as NaN
 * for scalars and an empty vector for matrices. ajuster_droite and moyenne_et_erreur skip values
 * that are not finite, whereas the jackknife and covariance functions let them spread into their
 * results. quantile_fisher bisects on beta_incomplete, which rests on fraction_beta, and
 * sommes_sans_chacun must keep the same order of additions as somme_sans.
 */
#include "analyse/statistiques.h"

#include <cmath>
#include <limits>

namespace cascade {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}  // namespace

droite_ajustee ajuster_droite(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<bool>& garder) {
  // Everything starts as NaN, so each early return leaves exactly the quantities it could not
  // determine undefined.
  droite_ajustee d{nan, nan, nan, nan, nan, 0};
  double sx = 0.0, sy = 0.0;
  int32_t n = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    // The three passes must apply this same test, or the sums would describe different sets of
    // points. Only y is checked, so x must be finite wherever a point is kept.
    if (!garder[k] || !std::isfinite(y[k])) continue;
    sx += x[k];
    sy += y[k];
    ++n;
  }
  d.n_points = n;
  if (n < 2) return d;
  const double mx = sx / n, my = sy / n;
  double sxx = 0.0, sxy = 0.0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (!garder[k] || !std::isfinite(y[k])) continue;
    sxx += (x[k] - mx) * (x[k] - mx);
    sxy += (x[k] - mx) * (y[k] - my);
  }
  // Points that share one abscissa have no slope; the negated form also stops on NaN.
  if (!(sxx > 0.0)) return d;
  d.pente = sxy / sxx;
  d.ordonnee = my - d.pente * mx;
  if (n < 3) return d;
  double residus = 0.0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (!garder[k] || !std::isfinite(y[k])) continue;
    const double e = y[k] - (d.pente * x[k] + d.ordonnee);
    residus += e * e;
  }
  // Two degrees of freedom go to the line itself, hence the return above for two points. For x =
  // 0, 1, 2 and y = 0, 1, 3 the slope is 1.5, the variance 1/6 and the slope's error sqrt(1/12),
  // about 0.289.
  const double variance = residus / (n - 2);
  d.erreur_pente = std::sqrt(variance / sxx);
  d.erreur_ordonnee = std::sqrt(variance * (1.0 / n + mx * mx / sxx));
  d.covariance = -mx * variance / sxx;
  return d;
}


moyenne_erreur moyenne_et_erreur(const std::vector<double>& valeurs) {
  double s = 0.0;
  int32_t n = 0;
  for (double v : valeurs)
    if (std::isfinite(v)) {
      s += v;
      ++n;
    }
  if (n == 0) return {nan, nan};
  const double m = s / n;
  if (n < 2) return {m, nan};
  double e = 0.0;
  for (double v : valeurs)
    if (std::isfinite(v)) e += (v - m) * (v - m);
  return {m, std::sqrt(e / (n - 1) / n)};
}


double erreur_jackknife(const std::vector<double>& valeurs) {
  const std::size_t M = valeurs.size();
  if (M < 2) return nan;
  double s = 0.0;
  for (double v : valeurs) s += v;
  const double m = s / static_cast<double>(M);
  double e = 0.0;
  for (double v : valeurs) e += (v - m) * (v - m);
  // Leave-one-out values lie close together, so their spread is scaled up by (M - 1)/M instead of
  // being divided down. For the mean of 1, 2, 3 they are 2.5, 2 and 1.5, giving 0.577, the same as
  // moyenne_et_erreur.
  return std::sqrt(e * (static_cast<double>(M) - 1.0) / static_cast<double>(M));
}


std::vector<double> covariance_jackknife(const std::vector<std::vector<double>>& repliques) {
  const std::size_t M = repliques.size();
  if (M < 2) return {};
  // Every replicate must have at least the length of the first, which sets n.
  const std::size_t n = repliques[0].size();
  std::vector<double> moyenne(n, 0.0), C(n * n, 0.0);
  for (const std::vector<double>& v : repliques)
    for (std::size_t a = 0; a < n; ++a) moyenne[a] += v[a] / static_cast<double>(M);
  for (const std::vector<double>& v : repliques)
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b < n; ++b)
        C[a * n + b] += (v[a] - moyenne[a]) * (v[b] - moyenne[b]) * (static_cast<double>(M) - 1.0) / M;
  return C;
}

std::vector<double> covariance_echantillon(const std::vector<std::vector<double>>& tirages,
                                           std::vector<double>& moyenne) {
  const std::size_t M = tirages.size();
  // Cleared before the size test, so the caller gets no stale mean along with an empty matrix.
  moyenne.clear();
  if (M < 2) return {};
  const std::size_t n = tirages[0].size();
  moyenne.assign(n, 0.0);
  std::vector<double> C(n * n, 0.0);
  for (const std::vector<double>& v : tirages)
    for (std::size_t a = 0; a < n; ++a) moyenne[a] += v[a] / static_cast<double>(M);
  for (const std::vector<double>& v : tirages)
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b < n; ++b)
        C[a * n + b] += (v[a] - moyenne[a]) * (v[b] - moyenne[b]) / (static_cast<double>(M) - 1.0);
  return C;
}

namespace {

// The continued fraction of the regularised incomplete beta function (modified Lentz),
// for x < (a + 1)/(a + b + 2).
double fraction_beta(double a, double b, double x) {
  // Stands in for a denominator that nearly vanishes, so that the divisions by c and the inversion
  // of d stay finite.
  constexpr double minuscule = 1e-300;
  double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < minuscule) d = minuscule;
  d = 1.0 / d;
  double h = d;
  // Each turn applies two coefficients of the fraction, the even one then the odd one, and ends
  // early once the last factor changes h by less than about 1e-15.
  for (int m = 1; m <= 300; ++m) {
    const double m2 = 2.0 * m;
    double t = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
    d = 1.0 + t * d;
    c = 1.0 + t / c;
    d = 1.0 / (std::fabs(d) < minuscule ? minuscule : d);
    c = std::fabs(c) < minuscule ? minuscule : c;
    h *= d * c;
    t = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
    d = 1.0 + t * d;
    c = 1.0 + t / c;
    d = 1.0 / (std::fabs(d) < minuscule ? minuscule : d);
    c = std::fabs(c) < minuscule ? minuscule : c;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-15) break;
  }
  return h;
}

// I_x(a, b), the regularised incomplete beta function.
double beta_incomplete(double a, double b, double x) {
  // The ends are settled first because the logs below would be infinite there.
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // Combined as logs since the gamma functions themselves overflow for arguments past about 171.
  const double facteur =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1.0) / (a + b + 2.0)) return facteur * fraction_beta(a, b, x) / a;
  // Uses I_x(a, b) = 1 - I_(1-x)(b, a) to stay on the side where the fraction converges quickly.
  return 1.0 - facteur * fraction_beta(b, a, 1.0 - x) / b;
}

}  // namespace

double quantile_fisher(double p, double d1, double d2) {
  // F = (d2/d1)·x/(1 - x) with x ~ Beta(d1/2, d2/2), increasing in x.
  double bas = 0.0, haut = 1.0;
  for (int k = 0; k < 200 && haut - bas > 0.0; ++k) {
    const double milieu = 0.5 * (bas + haut);
    // The function is below p at bas and at least p at haut throughout; once the midpoint rounds
    // onto an end, no double is left between them.
    if (milieu == bas || milieu == haut) break;
    if (beta_incomplete(0.5 * d1, 0.5 * d2, milieu) < p) bas = milieu;
    else haut = milieu;
  }
  const double x = 0.5 * (bas + haut);
  return d2 / d1 * x / (1.0 - x);
}

double log_produit(double a, double b) {
  const double p = a * b;
  // Subnormal products are refused too, as they have lost digits: 1e-160 times itself goes through
  // the sum of logs, about -736.8.
  if (std::isnormal(p)) return std::log(p);
  return std::log(a) + std::log(b);
}

std::vector<double> somme_sans(const std::vector<std::vector<double>>& termes, std::size_t exclu) {
  const std::size_t M = termes.size(), n = M == 0 ? 0 : termes[0].size();
  std::vector<double> avant(n, 0.0), apres(n, 0.0);
  for (std::size_t r = 0; r < exclu && r < M; ++r)
    for (std::size_t k = 0; k < n; ++k) avant[k] += termes[r][k];
  // Visits the terms from M - 1 down to exclu + 1: with M = 4 and exclu = 1, terms 3 then 2. With
  // exclu = M nothing is left out.
  for (std::size_t r = M; r-- > exclu + 1;)
    for (std::size_t k = 0; k < n; ++k) apres[k] = termes[r][k] + apres[k];
  for (std::size_t k = 0; k < n; ++k) avant[k] += apres[k];
  return avant;
}

std::vector<std::vector<double>> sommes_sans_chacun(const std::vector<std::vector<double>>& termes) {
  const std::size_t M = termes.size(), n = M == 0 ? 0 : termes[0].size();
  // apres[r]: the sum of the terms after r, from the last one back.
  std::vector<std::vector<double>> sommes(M, std::vector<double>(n, 0.0));
  for (std::size_t r = M; r-- > 1;)
    for (std::size_t k = 0; k < n; ++k) sommes[r - 1][k] = termes[r][k] + sommes[r][k];
  std::vector<double> avant(n, 0.0);
  for (std::size_t r = 0; r < M; ++r) {
    for (std::size_t k = 0; k < n; ++k) {
      // sommes[r] still holds the terms after r here, and avant those before it; term r joins
      // avant only afterwards, which keeps it out of its own sum.
      sommes[r][k] = avant[k] + sommes[r][k];
      avant[k] += termes[r][k];
    }
  }
  return sommes;
}

}  // namespace cascade
