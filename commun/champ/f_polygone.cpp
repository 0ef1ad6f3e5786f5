// Polygon outline: a node is covered when the half-line above it crosses an odd number
// of edges.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_polygone(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const contour_tire c = preparer_contour(ctx, t, type_de_noyau::polygone);
  forme& f = c.f;
  const int32_t n = c.n;
  if (n <= 0) return;
  const arete* aretes = f.aretes.data();
  const double r = t.r;
  // An edge's crossing height depends on the column only: collect the heights of the
  // edges whose range holds it, then count those at or above each node.
  f.hauteurs.resize(n);
  double* hauteurs = f.hauteurs.data();
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    const double dX = ecart(i, ctx.dx, t.x);
    int32_t n_hauteurs = 0;
    for (int32_t k = 0; k < n; ++k) {
      const arete& e = aretes[k];
      const double L = e.pente * dX + e.ordonnee * r;
      if (L >= r * e.y_min && L <= r * e.y_max) hauteurs[n_hauteurs++] = L;
    }
    couvrir_colonne(ctx, p, t, i, hauteurs, n_hauteurs);
  }
}

}  // namespace cascade
