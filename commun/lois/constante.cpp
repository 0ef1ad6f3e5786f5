// Law 3, constant: W = W0 for every pulse; a = W0.
#include <cmath>
#include <limits>

#include "lois/lois.h"

namespace cascade {
namespace {

constexpr double infini = std::numeric_limits<double>::infinity();

const char* refus(const loi& l) {
  if (!(l.a >= 0.0 && l.a < 1.0)) return "Le parametre W0 doit etre positif et strictement inferieur a 1 !";
  return nullptr;
}

// W0 is bounded by its own check.
const char* refus_non_fini(const loi&) { return nullptr; }

normalisation_loi normalisation_de(const loi& l) {
  const double a = l.a, d = l.densite;
  normalisation_loi n;
  n.L = d * (1.0 - a);
  n.K = -d * ((1.0 - a) * (1.0 - a));
  return n;
}

double moment(const loi& l, double s) {
  if (l.a == 0.0) return s > 0.0 ? 0.0 : (s == 0.0 ? 1.0 : infini);
  return std::pow(l.a, s);
}

double derivee_moment(const loi& l, double s) {
  const double M = moment(l, s);
  if (l.a == 0.0) return s > 0.0 ? 0.0 : -infini;
  return std::log(l.a) * M;
}

double alpha_universel(const loi&) { return std::numeric_limits<double>::quiet_NaN(); }

// W0 = 0 moved off zero, where the shapers' powers W^(q·p) would need 0^0.
loi des_shapers(const loi& l) {
  loi s = l;
  if (l.a == 0.0) s.a = 1e-12;
  return s;
}

loi_preparee preparer(const loi& l) {
  loi_preparee p;
  p.c[0] = l.a;
  return p;
}

double w(const loi_preparee& p, const uint32_t*, double) { return p.c[0]; }

}  // namespace

extern const description_loi loi_constante{
    // number, name, parameter names
    type_de_loi::constante, "constante", {"W0", "", "densite"},
    // checks, normalisation, moments and derivative, universal alpha, shapers' law
    refus, refus_non_fini, normalisation_de, moment, derivee_moment, alpha_universel, des_shapers,
    // draws: words, words per pulse, preparation, W
    mots_de_loi::aucun, 0, preparer, w,
    // fit bounds (low, high), starting values, a free a's stand-in in the checks, b read
    {0.0, 0.0, 1e-9}, {1.0 - 1e-9, 0.0, 1e6}, {0.5, 0.0, 1.0}, 0.5, false,
    // fit start grid of a and b, mu tied to b
    {{0.0, 0.975, 40, false}, {}}, false};

}  // namespace cascade
