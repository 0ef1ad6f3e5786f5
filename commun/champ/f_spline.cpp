// Closed spline outline: a node is covered when the half-line above it crosses the
// curve an odd number of times.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_spline(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const contour_tire c = preparer_contour(ctx, t, type_de_noyau::spline);
  forme& f = c.f;
  const int32_t n = c.n;
  if (n <= 1) return;
  const double* xs = c.xs;
  const double* ys = c.ys;
  const coeffs_segment* cx = f.coeffs_x.data();
  const coeffs_segment* cy = f.coeffs_y.data();
  const double r = t.r;
  // The roots depend on the column only: collect the crossing heights r·Y of the
  // column once, then count those at or above each node.
  f.hauteurs.resize(static_cast<size_t>(3) * (n - 1));
  double* hauteurs = f.hauteurs.data();
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    const double dX = ecart(i, ctx.dx, t.x);
    const double Xn = dX / r;
    int32_t n_hauteurs = 0;
    pour_chaque_croisement(cx, cy, xs, ys, n, Xn,
                           [&](double Y) { hauteurs[n_hauteurs++] = r * Y; });
    couvrir_colonne(ctx, p, t, i, hauteurs, n_hauteurs);
  }
}

}  // namespace cascade
