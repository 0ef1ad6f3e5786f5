// The outline kernels of the plain path, node by node as their definition reads: every
// node runs its own crossing count. The kernels of the table noyaux share each
// column's crossings between its nodes instead, with the same bytes.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_polygone_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const contour_tire c = preparer_contour(ctx, t, type_de_noyau::polygone);
  const int32_t n = c.n;
  if (n <= 0) return;
  const arete* aretes = c.f.aretes.data();
  const double r = t.r;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      int32_t compte = 0;
      for (int32_t k = 0; k < n; ++k) {
        const arete& e = aretes[k];
        const double L = e.pente * dX + e.ordonnee * r;
        if (dY <= L && L >= r * e.y_min && L <= r * e.y_max) ++compte;
      }
      if (compte % 2 == 1) col[j] = col[j] * t.W;
    }
  }
}

void f_spline_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const contour_tire c = preparer_contour(ctx, t, type_de_noyau::spline);
  const int32_t n = c.n;
  if (n <= 1) return;
  const double* xs = c.xs;
  const double* ys = c.ys;
  const coeffs_segment* cx = c.f.coeffs_x.data();
  const coeffs_segment* cy = c.f.coeffs_y.data();
  const double r = t.r;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double Xn = dX / r;
      int32_t compte = 0;
      for (int32_t m = 0; m + 1 < n; ++m) {
        double t_racines[3];
        const int32_t nr = racines(xs[m] - Xn, cx[m], t_racines);
        for (int32_t k = 0; k < nr; ++k) {
          const double tr = t_racines[k];
          if (!(tr >= 0.0 && tr <= 1.0)) continue;
          const double Y = ((cy[m].d * tr + cy[m].c) * tr + cy[m].b) * tr + ys[m];
          if (dY <= r * Y) ++compte;
        }
      }
      if (compte % 2 == 1) col[j] = col[j] * t.W;
    }
  }
}

}  // namespace cascade
