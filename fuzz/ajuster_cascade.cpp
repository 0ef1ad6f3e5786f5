// ajuster_cascade through our host, on small fields and stacks: a call accepted on a
// moderate field (no NaN, values in [1e-3, 1e3], orders in [-4, 4]) must return finite
// parameters within the law's bounds and non-negative (or NaN, infinite) errors.
#include "harnais_plugin.h"

#include "analyse/ajustement.h"

namespace {

using essai_fuzz::appel_fuzz;
using essai_fuzz::dans;

bool raisonnable(const appel_fuzz& a) {
  if (a.entrees.empty()) return true;
  const std::size_t noeuds = a.entrees[0]->m * a.entrees[0]->n;
  const std::size_t ordres = a.entrees.size() > 6 ? a.entrees[6]->m * a.entrees[6]->n : 6;
  return noeuds <= 4096 && ordres <= 16;
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (r.sorties.empty() || !r.sorties[0] || a.entrees.size() < 3) return;
  if (!(dans(a, 0, 1e-3, 1e3) && dans(a, 6, -4.0, 4.0))) return;
  // Without held values, every parameter lies within its law's bounds.
  const bool sans_fixes = a.entrees.size() < 8 || a.entrees[7]->m * a.entrees[7]->n == 0;
  const cascade::bornes_parametres b = cascade::bornes_loi(
      static_cast<cascade::type_de_loi>(static_cast<int32_t>(a.entrees[2]->reel[0])));
  const mxArray* p = r.sorties[0].get();
  for (std::size_t k = 0; k < 3; ++k) {
    if (!std::isfinite(p->reel[k])) essai_fuzz::defaut("ajuster_cascade", "parametre non fini");
    if (sans_fixes && !(p->reel[k] >= b.bas[k] && p->reel[k] <= b.haut[k]))
      essai_fuzz::defaut("ajuster_cascade", "parametre " + std::to_string(k + 1) + " hors de ses bornes");
  }
  if (r.sorties.size() > 1 && r.sorties[1])
    for (std::size_t k = 0; k < 3; ++k)
      if (r.sorties[1]->reel[k] < 0.0) essai_fuzz::defaut("ajuster_cascade", "erreur negative");
}

}  // namespace

HARNAIS_PLUGIN("ajuster_cascade", raisonnable, controle)
