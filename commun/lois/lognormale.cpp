// Law 1, log-normal: W = exp(mu + sqrt(sigma2)·G), G standard normal; a = mu, b = sigma2.
#include <cmath>

#include "lois/lois.h"

namespace cascade {
namespace {

const char* refus(const loi& l) {
  if (!(l.b >= 0.0)) return "Le parametre sigma2 doit etre positif !";
  return nullptr;
}

const char* refus_non_fini(const loi& l) {
  if (!std::isfinite(l.a)) return "Le parametre mu doit etre fini !";
  if (!std::isfinite(l.b)) return "Le parametre sigma2 doit etre fini !";
  return nullptr;
}

normalisation_loi normalisation_de(const loi& l) {
  const double a = l.a, b = l.b, d = l.densite;
  normalisation_loi n;
  n.L = d * (1.0 - std::exp(a + 0.5 * b));
  n.K = -d * (std::exp(2.0 * (a + b)) - 1.0);
  return n;
}

double moment(const loi& l, double s) { return std::exp(s * l.a + s * s * l.b / 2.0); }

double derivee_moment(const loi& l, double s) { return (l.a + s * l.b) * moment(l, s); }

double alpha_universel(const loi&) { return 2.0; }

loi_preparee preparer(const loi& l) {
  loi_preparee p;
  p.c[0] = l.a;
  p.c[1] = std::sqrt(l.b);
  return p;
}

double w(const loi_preparee& p, const uint32_t*, double g) { return std::exp(p.c[0] + p.c[1] * g); }

}  // namespace

extern const description_loi loi_lognormale{
    // number, name, parameter names
    type_de_loi::log_normale, "log-normale", {"mu", "sigma2", "densite"},
    // checks, normalisation, moments and derivative, universal alpha, shapers' law
    refus, refus_non_fini, normalisation_de, moment, derivee_moment, alpha_universel, nullptr,
    // draws: words, words per pulse, preparation, W
    mots_de_loi::paires_polaires, 0, preparer, w,
    // fit bounds (low, high), starting values, a free a's stand-in in the checks, b read
    {-50.0, 0.0, 1e-9}, {50.0, 50.0, 1e6}, {-0.05, 0.1, 1.0}, 0.0, true,
    // fit start grid of a and b, mu tied to b
    {{-3.0, 1.0, 21, false}, {1e-4, 10.0, 41, true}}, true};

}  // namespace cascade
