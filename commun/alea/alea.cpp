#include "alea/alea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "parallele/processeur.h"

namespace cascade {
namespace {

constexpr int N = mots_etat_mt;
constexpr int M = 397;
constexpr uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
constexpr uint32_t masque_haut = 0x80000000u;
constexpr uint32_t masque_bas = 0x7fffffffu;

// Word order of a double on this machine: 1 when the high-order word comes first,
// 0 when it comes second, 2 otherwise.
int32_t ordre_des_mots() {
  const double un = 1.0;
  uint32_t mots[2];
  std::memcpy(mots, &un, sizeof un);
  if (mots[0] == 0x3ff00000u && mots[1] == 0u) return 1;
  if (mots[1] == 0x3ff00000u && mots[0] == 0u) return 0;
  return 2;
}

// One word of the recurrence: the upper bit of a joined with the lower 31 bits of b,
// twisted, XORed with the word M places on. The table lookup mag01[y & 1] is written as
// a mask so that the loops below vectorise; the words are the same.
inline uint32_t torsion(uint32_t a, uint32_t b, uint32_t loin) {
  const uint32_t y = (a & masque_haut) | (b & masque_bas);
  return loin ^ (y >> 1) ^ ((0u - (y & 0x1u)) & mag01[1]);
}

inline uint32_t temperer(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

// Loops of plain arrays that the compiler vectorises for whatever instruction set the
// enclosing function targets. The second loop reads words written 227 places earlier.
__attribute__((always_inline)) inline void regenerer_boucles(uint32_t* __restrict mt) {
  for (int k = 0; k < N - M; ++k) mt[k] = torsion(mt[k], mt[k + 1], mt[k + M]);
  for (int k = N - M; k < N - 1; ++k) mt[k] = torsion(mt[k], mt[k + 1], mt[k + (M - N)]);
  mt[N - 1] = torsion(mt[N - 1], mt[0], mt[M - 1]);
}

__attribute__((always_inline)) inline void temperer_boucle(const uint32_t* __restrict source,
                                                           uint32_t* __restrict mots,
                                                           std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) mots[k] = temperer(source[k]);
}

void regenerer_base(uint32_t* mt) { regenerer_boucles(mt); }
void temperer_base(const uint32_t* source, uint32_t* mots, std::size_t n) {
  temperer_boucle(source, mots, n);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same loops for AVX2 and AVX-512, chosen at run time (parallele/processeur.h); the
// base form runs anywhere.
__attribute__((target("avx2"))) void regenerer_avx2(uint32_t* mt) { regenerer_boucles(mt); }
__attribute__((target("avx2"))) void temperer_avx2(const uint32_t* source, uint32_t* mots,
                                                   std::size_t n) {
  temperer_boucle(source, mots, n);
}
__attribute__((target("avx512f"))) void regenerer_avx512(uint32_t* mt) { regenerer_boucles(mt); }
__attribute__((target("avx512f"))) void temperer_avx512(const uint32_t* source, uint32_t* mots,
                                                        std::size_t n) {
  temperer_boucle(source, mots, n);
}
#endif

// Regenerates the whole block of e; the next word to temper is the first.
void regenerer(etat_mt& e, jeu_instructions formes) {
  e.mti = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx512(formes)) return regenerer_avx512(e.mt);
  if (avec_avx2(formes)) return regenerer_avx2(e.mt);
#endif
  regenerer_base(e.mt);
}

void temperer_mots(const uint32_t* source, uint32_t* mots, std::size_t n,
                   jeu_instructions formes) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx512(formes)) return temperer_avx512(source, mots, n);
  if (avec_avx2(formes)) return temperer_avx2(source, mots, n);
#endif
  temperer_base(source, mots, n);
}

}  // namespace

void semer_etat(etat_mt& e, uint32_t graine) {
  uint32_t* mt = e.mt;
  mt[0] = graine;
  for (int k = 1; k < N; ++k) {
    mt[k] = 1812433253u * (mt[k - 1] ^ (mt[k - 1] >> 30)) + static_cast<uint32_t>(k);
  }
  e.mti = N;
}

void rand_init(generateur& g, uint32_t graine) {
  semer_etat(g.etat, graine);
  g.architecture = ordre_des_mots();
}

double randu(generateur& g) {
  etat_mt& etat = g.etat;
  const int32_t architecture = g.architecture;
  if (etat.mti > N - 1) regenerer(etat, g.formes);
  const uint32_t y = temperer(etat.mt[etat.mti++]);
  if (architecture == 2) return static_cast<double>(y) * 2.3283064365386963e-10;
  // 1 + y·2^-32 assembled from its two words, then 1 subtracted: exact.
  uint32_t mots[2];
  const uint32_t haut = 0x3ff00000u | (y >> 12);
  const uint32_t bas = y << 20;
  mots[architecture == 1 ? 0 : 1] = haut;
  mots[architecture == 1 ? 1 : 0] = bas;
  double un_plus;
  std::memcpy(&un_plus, mots, sizeof un_plus);
  return un_plus - 1.0;
}

double randn(generateur& g) {
  cache_gaussien& cache = g.cache;
  if (cache.valeur_disponible) {
    cache.valeur_disponible = 0;
    return cache.autre_valeur;
  }
  double a, b, s;
  do {
    a = coordonnee_polaire(randu(g));
    b = coordonnee_polaire(randu(g));
    s = a * a + b * b;
  } while (s >= 1.0);
  const double f = facteur_polaire(s);
  cache.autre_valeur = a * f;
  cache.valeur_disponible = 1;
  return b * f;
}

void tirer_mots(etat_mt& e, uint32_t* mots, std::size_t n, jeu_instructions formes) {
  while (n > 0) {
    if (e.mti > N - 1) regenerer(e, formes);
    const std::size_t pris = std::min(n, static_cast<std::size_t>(N - e.mti));
    temperer_mots(e.mt + e.mti, mots, pris, formes);
    e.mti += static_cast<int32_t>(pris);
    mots += pris;
    n -= pris;
  }
}

void sauter_mots(etat_mt& e, std::size_t n, jeu_instructions formes) {
  while (n > 0) {
    if (e.mti > N - 1) regenerer(e, formes);
    const std::size_t pris = std::min(n, static_cast<std::size_t>(N - e.mti));
    e.mti += static_cast<int32_t>(pris);
    n -= pris;
  }
}

void reperer_blocs(etat_mt& e, std::size_t n_mots, std::size_t mots_par_bloc,
                   std::vector<etat_mt>& departs, jeu_instructions formes) {
  for (std::size_t debut = 0; debut < n_mots; debut += mots_par_bloc) {
    departs.push_back(e);
    sauter_mots(e, std::min(mots_par_bloc, n_mots - debut), formes);
  }
}

}  // namespace cascade
