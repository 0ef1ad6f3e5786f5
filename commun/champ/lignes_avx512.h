#pragma once
// The rows of a column eight at a time, for the kernels' AVX-512 forms: the mask of the
// rows j..j + 7 that are at most j_max, their offsets from a centre (ecart, lane by
// lane), and the product of the covered ones by a multiplier. Every lane is computed
// through a full mask (the unmasked forms of these operations leave the compiler
// warning about their undefined source).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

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

}  // namespace cascade
#endif
