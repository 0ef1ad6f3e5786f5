#pragma once
// Node coordinates and column access shared by the kernels.
#include <cstddef>
#include <cstdint>

#include "champ/champ.h"

namespace cascade {

// First element of column i of the field.
inline double* colonne_Qr(const contexte_champ& ctx, int32_t i) {
  return ctx.Qr + static_cast<std::ptrdiff_t>(i) * ctx.ny;
}

// Offset of node index k from a centre coordinate: k·dx − centre.
inline double ecart(int32_t k, double dx, double centre) {
  return static_cast<double>(k) * dx - centre;
}

// The outline of an outline pulse (kernel code 5 or 6), turned for it first when its
// record turns: the points in use, and the record for its tables.
struct contour_tire {
  forme& f;
  int32_t n;
  const double* xs;
  const double* ys;
};

inline contour_tire preparer_contour(const contexte_champ& ctx, const tirage& t,
                                     type_de_noyau code_noyau) {
  forme& f = ctx.formes[t.indice_forme];
  if (f.tourne) preparer_forme_tournee(f, code_noyau, t.theta);
  return {f, f.n_points, f.tourne ? f.x_tourne.data() : f.x,
          f.tourne ? f.y_tourne.data() : f.y};
}

// ln W', with W' = 1e-12 when W is exactly 0.
double log_multiplieur(double W);

// Outline kernels: the crossing heights of column i are known; a node is covered when
// an odd number of them lie at or above it, and is then multiplied by W.
inline void couvrir_colonne(const contexte_champ& ctx, const position_tiree& p, const tirage& t,
                            int32_t i, const double* hauteurs, int32_t n_hauteurs) {
  if (n_hauteurs == 0) return;
  double* col = colonne_Qr(ctx, i);
  for (int32_t j = p.j_min; j <= p.j_max; ++j) {
    const double dY = ecart(j, ctx.dx, t.y);
    int32_t compte = 0;
    for (int32_t k = 0; k < n_hauteurs; ++k)
      if (dY <= hauteurs[k]) ++compte;
    if (compte % 2 == 1) col[j] = col[j] * t.W;
  }
}

// Visits, column by column, the nodes of the position's bounds that lie in the open disc
// of diameter r around the pulse: action(node value, squared distance).
template <class Action>
void parcourir_disque(const contexte_champ& ctx, const position_tiree& p, const tirage& t,
                      Action&& action) {
  const double R2 = (t.r * t.r) * 0.25;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double d2 = dX2 + dY * dY;
      if (d2 < R2) action(col[j], d2);
    }
  }
}

}  // namespace cascade
