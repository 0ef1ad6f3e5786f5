// Axis-aligned square: every node within the bounds is covered.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_carre_fixe(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) col[j - j0] = col[j - j0] * W;
  }
}

}  // namespace cascade
