// Shaper with the bump exp(1 − 1/(1.000000000001 − q²)), q the relative squared distance.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

// Adds l times the bump to the field, a sum that calcul_Qr exponentiates later. The bump is about
// 1 at the centre (q = 0) and 0.936 at distance r/4 (q = 0.25).
void f_shaper_exp(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double R2 = (t.r * t.r) * 0.25;
  const double l = log_multiplieur(t.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double d2 = dX2 + dY * dY;
      if (d2 < R2) {
        const double q = d2 / R2;
        // Near the rim q² tends to 1; the extra 1e-12 keeps the denominator above zero, and the
        // exponential vanishes there.
        const double valeur = std::exp(1.0 - 1.0 / (1.000000000001 - q * q));
        col[j] = col[j] + l * valeur;
      }
    }
  }
}

}  // namespace cascade
