// Open disc of diameter r.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_cercle(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  const double R2 = (t.r * t.r) * 0.25;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      if (dX2 + dY * dY < R2) col[j] = col[j] * W;
    }
  }
}

}  // namespace cascade
