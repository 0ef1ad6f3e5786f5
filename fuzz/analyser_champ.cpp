// analyser_champ through our host, on small fields and stacks: a call accepted on a
// moderate field (no NaN, values in [1e-3, 1e3], orders in [-4, 4], dx in [1e-3, 1e3])
// must return finite K, M, sides, distributions, spectrum and 1 - K(2).
#include "harnais_plugin.h"

namespace {

using essai_fuzz::appel_fuzz;
using essai_fuzz::dans;

std::size_t elements(const appel_fuzz& a, std::size_t i, std::size_t defaut) {
  if (i >= a.entrees.size() || a.entrees[i]->m * a.entrees[i]->n == 0) return defaut;
  return a.entrees[i]->m * a.entrees[i]->n;
}

bool raisonnable(const appel_fuzz& a) {
  if (a.entrees.empty()) return true;
  const std::size_t noeuds = a.entrees[0]->m * a.entrees[0]->n;
  return noeuds <= 4096 && elements(a, 2, 6) + elements(a, 5, 7) <= 64 && elements(a, 3, 16) <= 64;
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (!(dans(a, 0, 1e-3, 1e3) && dans(a, 1, 1e-3, 1e3) && dans(a, 2, -4.0, 4.0))) return;
  // Outputs K, M, l, k, E, densites, bornes; and 1 - K(2), the third value of beta.
  for (std::size_t s : {0u, 2u, 3u, 6u, 7u, 9u, 10u}) {
    if (s >= r.sorties.size() || !r.sorties[s]) continue;
    const mxArray* t = r.sorties[s].get();
    for (std::size_t k = 0; k < t->m * t->n; ++k)
      if (!std::isfinite(t->reel[k]))
        essai_fuzz::defaut("analyser_champ", "sortie " + std::to_string(s + 1) + " non finie");
  }
  if (r.sorties.size() > 8 && r.sorties[8] && !std::isfinite(r.sorties[8]->reel[2]))
    essai_fuzz::defaut("analyser_champ", "1 - K(2) non fini");
}

}  // namespace

HARNAIS_PLUGIN("analyser_champ", raisonnable, controle)
