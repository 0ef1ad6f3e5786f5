// Ellipse by the sum of the distances to its foci, boundary included.
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "champ/grille.h"
#include "champ/lignes_avx512.h"
#include "champ/noyaux.h"
#include "parallele/processeur.h"

namespace cascade {
namespace {

// A pulse's ellipse: its foci at ±(fx, fy) from the centre, S the sum of the distances.
struct ellipse_tiree {
  double fx, fy, S, W;
};

ellipse_tiree preparer_ellipse(const contexte_champ& ctx, const tirage& t) {
  const ellipse& e = ctx.ellipses[t.indice_forme];
  const double A = e.demi_grand_axe;
  const double C = e.distance_foyer;
  const double alpha = t.angle == 0 ? e.angle_ellipse : t.theta;
  return {(C * t.r) * std::cos(alpha), (C * t.r) * std::sin(alpha), (t.r + t.r) * A, t.W};
}

// Column i of the field (its row j at col[j - ctx.j0]) and the squares of its offsets
// along x from the two foci.
struct colonne_foyers {
  double* col;
  double a1_2, a2_2;
};

inline colonne_foyers preparer_colonne(const contexte_champ& ctx, const tirage& t,
                                       const ellipse_tiree& e, int32_t i) {
  const double dX = ecart(i, ctx.dx, t.x);
  const double a1 = dX - e.fx;
  const double a2 = dX + e.fx;
  return {colonne_Qr(ctx, i), a1 * a1, a2 * a2};
}

// Rows premiere..derniere of column i, node by node.
inline void colonne_ellipse(const contexte_champ& ctx, const tirage& t, const ellipse_tiree& e,
                            int32_t i, int32_t premiere, int32_t derniere) {
  const colonne_foyers c = preparer_colonne(ctx, t, e, i);
  for (int32_t j = premiere; j <= derniere; ++j) {
    const double dY = ecart(j, ctx.dx, t.y);
    const double b1 = dY - e.fy;
    const double b2 = dY + e.fy;
    const double d1 = std::sqrt(c.a1_2 + b1 * b1);
    const double d2 = std::sqrt(c.a2_2 + b2 * b2);
    if (d1 + d2 <= e.S) c.col[j - ctx.j0] = c.col[j - ctx.j0] * e.W;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four rows at a time, each operation the scalar one (correctly rounded alike), the
// covered nodes multiplied and the others written back unchanged; the last rows of a
// column by the scalar loop.
__attribute__((target("avx2"))) void ellipse_avx2(const contexte_champ& ctx,
                                                  const position_tiree& p, const tirage& t,
                                                  const ellipse_tiree& e) {
  const __m256d dx = _mm256_set1_pd(ctx.dx), y = _mm256_set1_pd(t.y);
  const __m256d fy = _mm256_set1_pd(e.fy), S = _mm256_set1_pd(e.S), W = _mm256_set1_pd(e.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    const colonne_foyers c = preparer_colonne(ctx, t, e, i);
    double* col = c.col;
    const int32_t j0 = ctx.j0;
    const __m256d a1_2 = _mm256_set1_pd(c.a1_2), a2_2 = _mm256_set1_pd(c.a2_2);
    int32_t j = p.j_min;
    for (; static_cast<int64_t>(j) + 3 <= p.j_max; j += 4) {
      const __m256d rangs = _mm256_cvtepi32_pd(_mm_setr_epi32(j, j + 1, j + 2, j + 3));
      const __m256d dY = _mm256_sub_pd(_mm256_mul_pd(rangs, dx), y);
      const __m256d b1 = _mm256_sub_pd(dY, fy);
      const __m256d b2 = _mm256_add_pd(dY, fy);
      const __m256d d1 = _mm256_sqrt_pd(_mm256_add_pd(a1_2, _mm256_mul_pd(b1, b1)));
      const __m256d d2 = _mm256_sqrt_pd(_mm256_add_pd(a2_2, _mm256_mul_pd(b2, b2)));
      const __m256d dedans = _mm256_cmp_pd(_mm256_add_pd(d1, d2), S, _CMP_LE_OQ);
      const __m256d v = _mm256_loadu_pd(col + (j - j0));
      _mm256_storeu_pd(col + (j - j0), _mm256_blendv_pd(v, _mm256_mul_pd(v, W), dedans));
    }
    if (j <= p.j_max) colonne_ellipse(ctx, t, e, i, j, p.j_max);
  }
}

// Eight rows at a time under a mask, each operation the scalar one again; only the
// covered nodes are written.
__attribute__((target("avx512f"))) void ellipse_avx512(const contexte_champ& ctx,
                                                      const position_tiree& p, const tirage& t,
                                                      const ellipse_tiree& e) {
  const __m512d dx = _mm512_set1_pd(ctx.dx), y = _mm512_set1_pd(t.y);
  const __m512d fy = _mm512_set1_pd(e.fy), S = _mm512_set1_pd(e.S), W = _mm512_set1_pd(e.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    const colonne_foyers c = preparer_colonne(ctx, t, e, i);
    const __m512d a1_2 = _mm512_set1_pd(c.a1_2), a2_2 = _mm512_set1_pd(c.a2_2);
    for (int64_t j = p.j_min; j <= p.j_max; j += 8) {
      const __mmask8 lignes = masque_lignes(j, p.j_max);
      const __m512d dY = ecarts_lignes(j, dx, y);
      const __m512d b1 = _mm512_sub_pd(dY, fy);
      const __m512d b2 = _mm512_add_pd(dY, fy);
      const __m512d d1 = racines(_mm512_add_pd(a1_2, _mm512_mul_pd(b1, b1)));
      const __m512d d2 = racines(_mm512_add_pd(a2_2, _mm512_mul_pd(b2, b2)));
      const __mmask8 dedans =
          _mm512_mask_cmp_pd_mask(lignes, _mm512_add_pd(d1, d2), S, _CMP_LE_OQ);
      multiplier_lignes(c.col + (j - ctx.j0), lignes, dedans, W);
    }
  }
}
#endif

}  // namespace

void f_ellipse_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const ellipse_tiree e = preparer_ellipse(ctx, t);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) colonne_ellipse(ctx, t, e, i, p.j_min, p.j_max);
}

void f_ellipse(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx512(ctx.jeu)) return ellipse_avx512(ctx, p, t, preparer_ellipse(ctx, t));
  if (avec_avx2(ctx.jeu)) return ellipse_avx2(ctx, p, t, preparer_ellipse(ctx, t));
#endif
  f_ellipse_simple(ctx, p, t);
}

}  // namespace cascade
