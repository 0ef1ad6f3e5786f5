// Shaper with a user profile sampled from the centre to the edge, linearly interpolated.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_shaper_quelconque(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const shaper& sh = ctx.shapers[t.indice_forme];
  const int32_t n = sh.n_valeurs;
  if (n <= 0) return;  // no profile: the pulse leaves the field alone
  const double* v = sh.valeurs;
  const double r = t.r;
  const double R2 = (r * r) * 0.25;
  const double l = log_multiplieur(t.W);
  const double pas = static_cast<double>(n - 1);
  const int32_t k_max = n >= 2 ? n - 2 : 0;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double d2 = dX2 + dY * dY;
      if (d2 < R2) {
        double valeur;
        if (n == 1) {
          valeur = v[0];  // a single sample: a flat profile
        } else {
          const double rho = std::sqrt(d2) / r;
          const double u = (rho + rho) * pas;
          int32_t k = static_cast<int32_t>(u);
          if (k > k_max) k = k_max;
          valeur = v[k] + (u - static_cast<double>(k)) * (v[k + 1] - v[k]);
        }
        col[j] = col[j] + l * valeur;
      }
    }
  }
}

}  // namespace cascade
