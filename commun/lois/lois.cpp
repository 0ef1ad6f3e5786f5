#include "lois/lois.h"

#include <cmath>

#include "alea/alea.h"
#include "tirages/multiplieurs.h"

namespace cascade {
namespace {

// Law 1, log-normal: W = exp(mu + sqrt(sigma2)·G).
loi_preparee preparer_lognormale(const loi& l) {
  loi_preparee p;
  p.c[0] = l.a;
  p.c[1] = std::sqrt(l.b);
  return p;
}
double w_lognormale(const loi_preparee& p, const uint32_t*, double g) {
  return multiplicateur_lognormal(p.c[0], p.c[1], g);
}

// Law 2: W = (Temp + 1)·U^Temp, written pow(q·U, Temp) with q = (Temp + 1)^(1/Temp).
loi_preparee preparer_puissance(const loi& l) {
  loi_preparee p;
  p.c[0] = base_puissance(l.a);
  p.c[1] = l.a;
  return p;
}
double w_puissance(const loi_preparee& p, const uint32_t* mots, double) {
  return multiplicateur_puissance(p.c[0], uniforme_de_mot(mots[0]), p.c[1]);
}

// Law 3: W = W0.
loi_preparee preparer_constante(const loi& l) {
  loi_preparee p;
  p.c[0] = l.a;
  return p;
}
double w_constante(const loi_preparee& p, const uint32_t*, double) { return p.c[0]; }

constexpr description_loi lois[] = {
    {type_de_loi::log_normale, mots_de_loi::paires_polaires, 0, preparer_lognormale, w_lognormale},
    {type_de_loi::puissance_uniforme, mots_de_loi::par_impulsion, 1, preparer_puissance, w_puissance},
    {type_de_loi::constante, mots_de_loi::aucun, 0, preparer_constante, w_constante},
};

}  // namespace

const description_loi* description_de_loi(type_de_loi t) {
  for (const description_loi& d : lois)
    if (d.type == t) return &d;
  return nullptr;
}

}  // namespace cascade
