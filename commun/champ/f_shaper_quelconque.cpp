// Shaper with a user profile sampled from the centre to the edge, linearly interpolated.
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "champ/grille.h"
#include "champ/lignes_avx512.h"
#include "champ/noyaux.h"
#include "champ/profils.h"
#include "parallele/processeur.h"

namespace cascade {
namespace {

// A pulse's profile of at least two samples: the samples, their last step index and the
// pulse's diameter and log multiplier.
struct profil_tire {
  const double* v;
  double pas;     // n - 1
  int32_t k_max;  // n - 2
  double r, l;
};

profil_tire preparer_profil(const shaper& sh, const tirage& t) {
  return {sh.valeurs, static_cast<double>(sh.n_valeurs - 1), sh.n_valeurs - 2, t.r,
          log_multiplieur(t.W)};
}

void profil_simple(const contexte_champ& ctx, const position_tiree& p, const tirage& t,
                   const profil_tire& f) {
  parcourir_disque(ctx, p, t, [&f](double& noeud, double d2) {
    noeud = noeud + f.l * profil_echantillonne(f.v, f.pas, f.k_max, std::sqrt(d2) / f.r);
  });
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight rows at a time under a mask, each operation the scalar one (profil_echantillonne's) (correctly rounded
// alike, the truncation and the cap lane by lane, the samples gathered); only the
// covered nodes are read from the profile and written.
__attribute__((target("avx512f"))) void profil_avx512(const contexte_champ& ctx,
                                                     const position_tiree& p, const tirage& t,
                                                     const profil_tire& f) {
  const __m512d r = _mm512_set1_pd(f.r), pas = _mm512_set1_pd(f.pas), l = _mm512_set1_pd(f.l);
  const __m256i k_max = _mm256_set1_epi32(f.k_max);
  const double* v = f.v;
  parcourir_disque_avx512(
      ctx, p, t,
      [=](double* noeuds, __mmask8, __mmask8 dedans, __m512d d2) __attribute__((target("avx512f"))) {
        const __m512d zero = _mm512_setzero_pd();
        const __m512d rho = _mm512_maskz_div_pd(dedans, racines(d2), r);
        const __m512d u = _mm512_maskz_mul_pd(dedans, _mm512_add_pd(rho, rho), pas);
        const __m256i k = _mm256_min_epi32(_mm512_maskz_cvttpd_epi32(dedans, u), k_max);
        const __m512d vk = _mm512_mask_i32gather_pd(zero, dedans, k, v, 8);
        const __m512d vk1 = _mm512_mask_i32gather_pd(zero, dedans, k, v + 1, 8);
        const __m512d kd = _mm512_maskz_cvtepi32_pd(dedans, k);
        const __m512d valeur =
            _mm512_add_pd(vk, _mm512_mul_pd(_mm512_sub_pd(u, kd), _mm512_sub_pd(vk1, vk)));
        const __m512d avant = _mm512_maskz_loadu_pd(dedans, noeuds);
        _mm512_mask_storeu_pd(noeuds, dedans, _mm512_add_pd(avant, _mm512_mul_pd(l, valeur)));
      });
}
#endif

}  // namespace

void f_shaper_quelconque_simple(const contexte_champ& ctx, const position_tiree& p,
                                const tirage& t) {
  const shaper& sh = ctx.shapers[t.indice_forme];
  const int32_t n = sh.n_valeurs;
  if (n <= 0) return;  // no profile: the pulse leaves the field alone
  if (n == 1) {  // a single sample: a flat profile
    const double l = log_multiplieur(t.W);
    const double valeur = sh.valeurs[0];
    parcourir_disque(ctx, p, t, [l, valeur](double& noeud, double) { noeud = noeud + l * valeur; });
    return;
  }
  profil_simple(ctx, p, t, preparer_profil(sh, t));
}

void f_shaper_quelconque(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
#if defined(__x86_64__) && defined(__GNUC__)
  const shaper& sh = ctx.shapers[t.indice_forme];
  if (sh.n_valeurs >= 2 && avec_avx512(ctx.jeu)) return profil_avx512(ctx, p, t, preparer_profil(sh, t));
#endif
  f_shaper_quelconque_simple(ctx, p, t);
}

}  // namespace cascade
