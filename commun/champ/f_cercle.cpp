// Open disc of diameter r.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "champ/grille.h"
#include "champ/lignes_avx512.h"
#include "champ/noyaux.h"
#include "parallele/processeur.h"

namespace cascade {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Four rows at a time, each operation the scalar one of parcourir_disque (correctly
// rounded alike), the covered nodes multiplied and the others written back unchanged;
// the last rows of a column node by node.
__attribute__((target("avx2"))) void cercle_avx2(const contexte_champ& ctx,
                                                 const position_tiree& p, const tirage& t) {
  const double R2 = (t.r * t.r) * 0.25;
  const double W = t.W;
  const __m256d dx = _mm256_set1_pd(ctx.dx), y = _mm256_set1_pd(t.y);
  const __m256d R2_4 = _mm256_set1_pd(R2), W_4 = _mm256_set1_pd(W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    const double dX = ecart(i, ctx.dx, t.x);
    const double dX2 = dX * dX;
    const __m256d dX2_4 = _mm256_set1_pd(dX2);
    int32_t j = p.j_min;
    for (; static_cast<int64_t>(j) + 3 <= p.j_max; j += 4) {
      const __m256d rangs = _mm256_cvtepi32_pd(_mm_setr_epi32(j, j + 1, j + 2, j + 3));
      const __m256d dY = _mm256_sub_pd(_mm256_mul_pd(rangs, dx), y);
      const __m256d d2 = _mm256_add_pd(dX2_4, _mm256_mul_pd(dY, dY));
      const __m256d dedans = _mm256_cmp_pd(d2, R2_4, _CMP_LT_OQ);
      const __m256d v = _mm256_loadu_pd(col + (j - j0));
      _mm256_storeu_pd(col + (j - j0), _mm256_blendv_pd(v, _mm256_mul_pd(v, W_4), dedans));
    }
    for (; j <= p.j_max; ++j) {
      const double dY = ecart(j, ctx.dx, t.y);
      const double d2 = dX2 + dY * dY;
      if (d2 < R2) col[j - j0] = col[j - j0] * W;
    }
  }
}

// Eight rows at a time under a mask, each operation the scalar one again: a column's
// last rows take a shorter mask instead of a loop of their own, and only the covered
// nodes are written.
__attribute__((target("avx512f"))) void cercle_avx512(const contexte_champ& ctx,
                                                     const position_tiree& p, const tirage& t) {
  const __m512d W = _mm512_set1_pd(t.W);
  parcourir_disque_avx512(ctx, p, t,
                          [W](double* noeuds, __mmask8 lignes, __mmask8 dedans, __m512d)
                              __attribute__((target("avx512f"))) {
                                multiplier_lignes(noeuds, lignes, dedans, W);
                              });
}
#endif

}  // namespace

void f_cercle_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  parcourir_disque(ctx, p, t, [W](double& noeud, double) { noeud = noeud * W; });
}

void f_cercle(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx512(ctx.jeu)) return cercle_avx512(ctx, p, t);
  if (avec_avx2(ctx.jeu)) return cercle_avx2(ctx, p, t);
#endif
  f_cercle_simple(ctx, p, t);
}

}  // namespace cascade
