// Shaper with the squared-cosine profile cos(d·π/r)² on the open disc of diameter r.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_shaper_cos_carre(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double r = t.r;
  const double R2 = (r * r) * 0.25;
  const double l = log_multiplieur(t.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double d2 = dX2 + dY * dY;
      if (d2 < R2) {
        const double k = std::cos((std::sqrt(d2) * 3.14159265358979) / r);
        col[j] = col[j] + l * (k * k);
      }
    }
  }
}

}  // namespace cascade
