// Square of half-side 0.35355339059327·r turned counter-clockwise by the draw's angle.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

// Projects each node's offset from the centre on the square's turned axes and compares both
// projections with h, edges included. The half-diagonal is h·√2 = r/2, so with r = 1 the corners
// stay 0.5 from the centre at whatever angle.
void f_carre_variable(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  const double h = t.r * 0.35355339059327;
  const double c = std::cos(t.theta);
  const double s = std::sin(t.theta);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    const double dX = ecart(i, ctx.dx, t.x);
    const double c_dX = c * dX;
    const double s_dX = s * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double u = c_dX + s * dY;
      if (std::fabs(u) <= h) {
        // The sign of v is the reverse of a counter-clockwise turn's, which fabs makes irrelevant.
        const double v = s_dX - c * dY;
        if (std::fabs(v) <= h) col[j - j0] = col[j - j0] * W;
      }
    }
  }
}

}  // namespace cascade
