// Ellipse by the sum of the distances to its foci, boundary included.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_ellipse(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const ellipse& e = ctx.ellipses[t.indice_forme];
  const double A = e.demi_grand_axe;
  const double C = e.distance_foyer;
  const double alpha = t.angle == 0 ? e.angle_ellipse : t.theta;
  const double fx = (C * t.r) * std::cos(alpha);
  const double fy = (C * t.r) * std::sin(alpha);
  const double S = (t.r + t.r) * A;
  const double W = t.W;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double a1 = dX - fx;
    const double a2 = dX + fx;
    const double a1_2 = a1 * a1;
    const double a2_2 = a2 * a2;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double b1 = dY - fy;
      const double b2 = dY + fy;
      const double d1 = std::sqrt(a1_2 + b1 * b1);
      const double d2 = std::sqrt(a2_2 + b2 * b2);
      if (d1 + d2 <= S) col[j] = col[j] * W;
    }
  }
}

}  // namespace cascade
