// Law 2, power of a uniform: W = (Temp + 1)·U^Temp, U uniform on [0, 1); a = Temp.
#include <cmath>
#include <limits>

#include "alea/alea.h"
#include "lois/lois.h"

namespace cascade {
namespace {

constexpr double infini = std::numeric_limits<double>::infinity();

const char* refus(const loi& l) {
  if (!(l.a > 0.0)) return "Le parametre Temp doit etre strictement positif !";
  return nullptr;
}

const char* refus_non_fini(const loi& l) {
  if (!std::isfinite(l.a)) return "Le parametre Temp doit etre fini !";
  return nullptr;
}

normalisation_loi normalisation_de(const loi& l) {
  const double a = l.a, d = l.densite;
  normalisation_loi n;
  n.L = 0.0;
  n.K = -d * ((a + 1.0) * (a + 1.0) / (2.0 * a + 1.0) - 1.0);
  return n;
}

double moment(const loi& l, double s) {
  if (!(s * l.a > -1.0)) return infini;
  return std::pow(l.a + 1.0, s) / (s * l.a + 1.0);
}

double derivee_moment(const loi& l, double s) {
  const double M = moment(l, s);
  if (!(s * l.a > -1.0)) return infini;
  return M * (std::log(l.a + 1.0) - l.a / (s * l.a + 1.0));
}

double alpha_universel(const loi&) { return std::numeric_limits<double>::quiet_NaN(); }

// W = pow(q·U, Temp) with q = (Temp + 1)^(1/Temp).
loi_preparee preparer(const loi& l) {
  loi_preparee p;
  p.c[0] = std::pow(l.a + 1.0, 1.0 / l.a);
  p.c[1] = l.a;
  return p;
}

double w(const loi_preparee& p, const uint32_t* mots, double) {
  return std::pow(p.c[0] * uniforme_de_mot(mots[0]), p.c[1]);
}

}  // namespace

extern const description_loi loi_puissance{
    // number, name, parameter names
    type_de_loi::puissance_uniforme, "puissance d'une uniforme", {"Temp", "", "densite"},
    // checks, normalisation, moments and derivative, universal alpha, shapers' law
    refus, refus_non_fini, normalisation_de, moment, derivee_moment, alpha_universel, nullptr,
    // draws: words, words per pulse, preparation, W
    mots_de_loi::par_impulsion, 1, preparer, w,
    // fit bounds (low, high), starting values, a free a's stand-in in the checks, b read
    {1e-9, 0.0, 1e-9}, {1e6, 0.0, 1e6}, {0.5, 0.0, 1.0}, 1.0, false,
    // fit start grid of a and b, mu tied to b
    {{1e-3, 100.0, 41, true}, {}}, false};

}  // namespace cascade
