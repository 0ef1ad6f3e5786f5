// Square of half-side 0.35355339059327·r turned counter-clockwise by the draw's angle.
#include <cmath>

#include "champ/grille.h"
#include "champ/lignes_avx512.h"
#include "champ/noyaux.h"
#include "parallele/processeur.h"

namespace cascade {
namespace {

// A pulse's turned square: its half-side h and the cosine and sine of its turn.
struct carre_tourne {
  double h, c, s;
};

carre_tourne preparer_carre(const tirage& t) {
  return {t.r * 0.35355339059327, std::cos(t.theta), std::sin(t.theta)};
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight rows at a time under a mask, each operation the scalar one again (both
// coordinates computed for every row; a row is covered when both are within h).
__attribute__((target("avx512f"))) void carre_variable_avx512(const contexte_champ& ctx,
                                                             const position_tiree& p,
                                                             const tirage& t,
                                                             const carre_tourne& q) {
  const __m512d dx = _mm512_set1_pd(ctx.dx), y = _mm512_set1_pd(t.y);
  const __m512d h = _mm512_set1_pd(q.h), c = _mm512_set1_pd(q.c), s = _mm512_set1_pd(q.s);
  const __m512d W = _mm512_set1_pd(t.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const double dX = ecart(i, ctx.dx, t.x);
    const __m512d c_dX = _mm512_set1_pd(q.c * dX), s_dX = _mm512_set1_pd(q.s * dX);
    for (int64_t j = p.j_min; j <= p.j_max; j += 8) {
      const __mmask8 lignes = masque_lignes(j, p.j_max);
      const __m512d dY = ecarts_lignes(j, dx, y);
      const __m512d u = _mm512_add_pd(c_dX, _mm512_mul_pd(s, dY));
      const __m512d v = _mm512_sub_pd(s_dX, _mm512_mul_pd(c, dY));
      __mmask8 dedans = _mm512_mask_cmp_pd_mask(lignes, valeurs_absolues(u), h, _CMP_LE_OQ);
      dedans = _mm512_mask_cmp_pd_mask(dedans, valeurs_absolues(v), h, _CMP_LE_OQ);
      multiplier_lignes(col + (j - ctx.j0), lignes, dedans, W);
    }
  }
}
#endif

void carre_variable_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t,
                           const carre_tourne& q) {
  const double W = t.W;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    const double dX = ecart(i, ctx.dx, t.x);
    const double c_dX = q.c * dX;
    const double s_dX = q.s * dX;
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double u = c_dX + q.s * dY;
      if (std::fabs(u) <= q.h) {
        const double v = s_dX - q.c * dY;
        if (std::fabs(v) <= q.h) col[j - j0] = col[j - j0] * W;
      }
    }
  }
}

}  // namespace

void f_carre_variable_simple(const contexte_champ& ctx, const position_tiree& p,
                             const tirage& t) {
  carre_variable_simple(ctx, p, t, preparer_carre(t));
}

void f_carre_variable(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx512(ctx.jeu)) return carre_variable_avx512(ctx, p, t, preparer_carre(t));
#endif
  f_carre_variable_simple(ctx, p, t);
}

}  // namespace cascade
