// Axis-aligned square: every node within the bounds is covered.
#include "champ/grille.h"
#include "champ/lignes_avx512.h"
#include "champ/noyaux.h"
#include "parallele/processeur.h"

namespace cascade {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Eight rows at a time under a mask, each product the scalar one.
__attribute__((target("avx512f"))) void carre_fixe_avx512(const contexte_champ& ctx,
                                                         const position_tiree& p,
                                                         const tirage& t) {
  const __m512d W = _mm512_set1_pd(t.W);
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    // The 64-bit row index cannot overflow when it steps past p.j_max. Rows 3 to 13 take two
    // passes, at 3 and at 11, the second masked to three rows.
    for (int64_t j = p.j_min; j <= p.j_max; j += 8) {
      const __mmask8 lignes = masque_lignes(j, p.j_max);
      // The same mask serves as rows present and rows covered, because the bounds alone define
      // this square.
      multiplier_lignes(col + (j - ctx.j0), lignes, lignes, W);
    }
  }
}
#endif

}  // namespace

void f_carre_fixe_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  for (int32_t i = p.i_min; i <= p.i_max; ++i) {
    double* col = colonne_Qr(ctx, i);
    const int32_t j0 = ctx.j0;
    // The column pointer stands for row j0, so the bounds must already be clamped to the block.
    for (int32_t j = p.j_min; j <= p.j_max; ++j) col[j - j0] = col[j - j0] * W;
  }
}

void f_carre_fixe(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
#if defined(__x86_64__) && defined(__GNUC__)
  // The choice is made at run time from ctx.jeu; without AVX-512 the scalar loop does the work.
  if (avec_avx512(ctx.jeu)) return carre_fixe_avx512(ctx, p, t);
#endif
  f_carre_fixe_simple(ctx, p, t);
}

}  // namespace cascade
