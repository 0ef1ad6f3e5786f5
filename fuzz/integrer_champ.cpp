// integrer_champ through our host, on fields of at most 4096 nodes (the mirrored period
// holds four times as many). A call accepted on a moderate field (values in [-1e3, 1e3],
// dx in [1e-2, 1e2]) must return finite values, and on the periodic treatment keep the
// field's mean to within the rounding of the largest factor |k|^-H (at most 4e5 there).
#include <algorithm>
#include <cmath>

#include "harnais_plugin.h"

namespace {

using essai_fuzz::appel_fuzz;
using essai_fuzz::dans;

bool raisonnable(const appel_fuzz& a) {
  return a.entrees.empty() || a.entrees[0]->m * a.entrees[0]->n <= 4096;
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (a.entrees.size() < 2 || !(dans(a, 0, -1e3, 1e3) && dans(a, 2, 1e-2, 1e2))) return;
  const mxArray* f = a.entrees[0].get();
  const mxArray* I = r.sorties[0].get();
  if (I->m != f->m || I->n != f->n) essai_fuzz::defaut("integrer_champ", "sortie mal formee");
  double moyenne_f = 0.0, moyenne_I = 0.0, plus_grand = 0.0;
  for (std::size_t k = 0; k < f->m * f->n; ++k) {
    if (!std::isfinite(I->reel[k])) essai_fuzz::defaut("integrer_champ", "sortie non finie");
    moyenne_f += f->reel[k];
    moyenne_I += I->reel[k];
    plus_grand = std::max(plus_grand, std::fabs(f->reel[k]));
  }
  const bool periodique = a.entrees.size() > 3 && a.entrees[3]->m * a.entrees[3]->n == 1 && a.entrees[3]->reel[0] == 1.0;
  const double n = static_cast<double>(f->m * f->n);
  if (periodique && std::fabs(moyenne_I / n - moyenne_f / n) > 4e-4 * plus_grand)
    essai_fuzz::defaut("integrer_champ", "moyenne non gardee");
}

}  // namespace

HARNAIS_PLUGIN("integrer_champ", raisonnable, controle)
