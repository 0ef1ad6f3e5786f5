#pragma once
// The rows of a column eight at a time, for the kernels' AVX-512 forms: the mask of the
// rows j..j + 7 that are at most j_max, their offsets from a centre (ecart, lane by
// lane), the product of the covered ones by a multiplier, and the disc's traversal.
// Every lane is computed through a full mask (the unmasked forms of these operations
// leave the compiler warning about their undefined source).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

#include "champ/grille.h"

namespace cascade {

__attribute__((target("avx512f"))) inline __mmask8 masque_lignes(int64_t j, int32_t j_max) {
  const int64_t reste = static_cast<int64_t>(j_max) - j + 1;
  return reste >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << reste) - 1);
}

__attribute__((target("avx512f"))) inline __m512d rangs_lignes(int64_t j) {
  const __m256i pas = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm512_maskz_cvtepi32_pd(
      static_cast<__mmask8>(0xFF),
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(j)), pas));
}

// ecart(j + k, dx, centre) for the lanes k = 0..7.
__attribute__((target("avx512f"))) inline __m512d ecarts_lignes(int64_t j, __m512d dx,
                                                              __m512d centre) {
  return _mm512_sub_pd(_mm512_mul_pd(rangs_lignes(j), dx), centre);
}

// The nodes of the rows `dedans` (within `lignes`) from noeuds on multiplied by W, the
// others left unwritten.
__attribute__((target("avx512f"))) inline void multiplier_lignes(double* noeuds, __mmask8 lignes,
                                                               __mmask8 dedans, __m512d W) {
  _mm512_mask_storeu_pd(noeuds, dedans, _mm512_mul_pd(_mm512_maskz_loadu_pd(lignes, noeuds), W));
}

// The correctly rounded square roots of eight doubles.
__attribute__((target("avx512f"))) inline __m512d racines(__m512d x) {
  return _mm512_maskz_sqrt_pd(static_cast<__mmask8>(0xFF), x);
}

// The absolute values of eight doubles (their sign bits cleared, exactly as fabs).
__attribute__((target("avx512f"))) inline __m512d valeurs_absolues(__m512d x) {
  return _mm512_castsi512_pd(
      _mm512_and_epi64(_mm512_castpd_si512(x), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF)));
}

// parcourir_disque eight rows at a time: for each group of rows of a column within the
// position's bounds, action(first node, rows within the bounds, rows within the open
// disc of diameter r, squared distances), each operation the scalar one; groups
// without a covered row are skipped. An action given as a lambda carries the same
// target attribute.
template <class Action>
__attribute__((target("avx512f"))) inline void parcourir_disque_avx512(const contexte_champ& ctx,
                                                                      const position_tiree& p,
                                                                      const tirage& t,
                                                                      Action&& action) {
  const __m512d dx = _mm512_set1_pd(ctx.dx), y = _mm512_set1_pd(t.y);
  const __m512d R2 = _mm512_set1_pd((t.r * t.r) * 0.25);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    const double dX = ecart(i, ctx.dx, t.x);
    const __m512d dX2 = _mm512_set1_pd(dX * dX);
    for (int64_t j = p.j_min; j <= p.j_max; j += 8) {
      const __mmask8 lignes = masque_lignes(j, p.j_max);
      const __m512d dY = ecarts_lignes(j, dx, y);
      const __m512d d2 = _mm512_add_pd(dX2, _mm512_mul_pd(dY, dY));
      const __mmask8 dedans = _mm512_mask_cmp_pd_mask(lignes, d2, R2, _CMP_LT_OQ);
      if (dedans != 0) action(col + (j - j0), lignes, dedans, d2);
    }
  }
}

}  // namespace cascade
#endif
