#include "tirages/positions.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"
#include "tirages/plan_flux.h"

namespace cascade {
namespace {

using nuage = nuage_candidats;

// An integral double (result of ceil or floor) as int32, saturated at the type's ends so
// that a support far outside the grid stays outside it.
int32_t vers_int32(double v) {
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Inclusive node range ceil((centre − h)/dx) .. floor((centre + h)/dx) on one axis,
// clamped to 0 .. n − 1; false when it holds no node.
__attribute__((always_inline)) inline bool plage_noeuds(double centre, double h, double dx, int32_t n, int32_t& premier,
                  int32_t& dernier) {
  const double debut = std::ceil((centre - h) / dx);
  const double fin = std::floor((centre + h) / dx);
  if (std::isnan(debut) || std::isnan(fin)) return false;
  const int32_t a = vers_int32(debut);
  const int32_t b = vers_int32(fin);
  premier = a > 0 ? a : 0;
  dernier = b < n - 1 ? b : n - 1;
  return premier <= dernier;
}

// Node ranges of the square support of side r centred on (x, y); false when the support
// reaches no node. The rows are computed only once the columns exist.
__attribute__((always_inline)) inline bool bornes_noeuds(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                   position_tiree& p) {
  const double h = r * 0.5;
  return plage_noeuds(x, h, dx, nx, p.i_min, p.i_max) &&
         plage_noeuds(y, h, dx, ny, p.j_min, p.j_max);
}

// One candidate from its three uniforms, in the order x, y, size.
inline void candidat(const nuage& g, double ux, double uy, double ur, position_tiree& p) {
  p.x = g.gauche + g.largeur * ux;
  p.y = g.bas + g.hauteur * uy;
  p.r = 1.0 / std::sqrt(g.inverse - g.c * ur);
}

// The plain form: one candidate after another, straight from the generator.
void tirer_positions_simple(generateur& alea, int32_t N, const nuage& g, liste_positions& liste) {
  position_tiree p;
  for (int32_t k = 0; k < N; ++k) {
    const double ux = randu(alea);
    const double uy = randu(alea);
    candidat(g, ux, uy, randu(alea), p);
    if (bornes_noeuds(p.x, p.y, p.r, g.nx, g.ny, g.dx, p)) liste.push_back(p);
  }
}

// Whether the range ceil .. floor on one axis, clamped to 0 .. n − 1, holds a node: the
// test of plage_noeuds on the doubles themselves (false on NaN), so that it vectorises.
inline bool couvre_axe(double debut, double fin, double dernier) {
  return (debut <= fin) & (debut <= dernier) & (fin >= 0.0);
}

// Candidates of one block of the threaded path. The words are drawn from a copy of the
// generator at the block's start, so that blocks run in any order on any thread.
constexpr std::size_t candidats_par_bloc = positions_marquees::candidats_par_bloc;
constexpr std::size_t octets_masque = candidats_par_bloc / 8;
static_assert(candidats_par_bloc % 8 == 0, "a block's mask is whole bytes");

// Whether candidate k of the block reaches a node, by the test of couvre_axe.
inline bool candidat_couvre(const nuage& g, const uint32_t* mots, std::size_t k) {
  position_tiree p;
  candidat(g, uniforme_de_mot(mots[plan_flux::mots_par_candidat * k]), uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 1]),
           uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 2]), p);
  const double h = p.r * 0.5;
  return couvre_axe(std::ceil((p.x - h) / g.dx), std::floor((p.x + h) / g.dx),
                    static_cast<double>(g.nx - 1)) &
         couvre_axe(std::ceil((p.y - h) / g.dx), std::floor((p.y + h) / g.dx),
                    static_cast<double>(g.ny - 1));
}

// Sets bit k of masque (zeroed) for each candidate k of the block from k = debut on that
// reaches a node; returns their count.
__attribute__((always_inline)) inline std::size_t marquer_boucle(const nuage& g,
                                                                 const uint32_t* mots,
                                                                 std::size_t debut,
                                                                 std::size_t n,
                                                                 uint8_t* masque) {
  std::size_t gardes = 0;
  for (std::size_t k = debut; k < n; ++k) {
    if (!candidat_couvre(g, mots, k)) continue;
    masque[k / 8] = static_cast<uint8_t>(masque[k / 8] | (1u << (k % 8)));
    ++gardes;
  }
  return gardes;
}

std::size_t marquer_base(const nuage& g, const uint32_t* mots, std::size_t n, uint8_t* masque) {
  return marquer_boucle(g, mots, 0, n, masque);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four uniforms y·2^-32 from words 3k + decalage of four candidates: y − 2^31 converted
// as a signed integer, then 2^31 added back, all exact.
__attribute__((target("avx2"))) inline __m256d uniformes_avx2(const uint32_t* mots,
                                                              std::size_t decalage) {
  const __m128i signes = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i y = _mm_setr_epi32(static_cast<int>(mots[decalage]),
                                   static_cast<int>(mots[decalage + 3]),
                                   static_cast<int>(mots[decalage + 6]),
                                   static_cast<int>(mots[decalage + 9]));
  const __m256d entier = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(y, signes)),
                                       _mm256_set1_pd(2147483648.0));
  return _mm256_mul_pd(entier, _mm256_set1_pd(0x1p-32));
}

// couvre_axe on four candidates: ordered comparisons, false on NaN.
__attribute__((target("avx2"))) inline __m256d couvre_axe_avx2(__m256d centre, __m256d h,
                                                               __m256d dx, __m256d dernier) {
  const __m256d debut = _mm256_round_pd(_mm256_div_pd(_mm256_sub_pd(centre, h), dx),
                                        _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
  const __m256d fin = _mm256_round_pd(_mm256_div_pd(_mm256_add_pd(centre, h), dx),
                                      _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(debut, fin, _CMP_LE_OQ),
                                     _mm256_cmp_pd(debut, dernier, _CMP_LE_OQ)),
                       _mm256_cmp_pd(fin, _mm256_setzero_pd(), _CMP_GE_OQ));
}

// The same marks four candidates at a time, each operation the scalar one, correctly
// rounded alike; the last few candidates by the scalar loop.
__attribute__((target("avx2"))) std::size_t marquer_avx2(const nuage& g, const uint32_t* mots,
                                                         std::size_t n, uint8_t* masque) {
  const __m256d gauche = _mm256_set1_pd(g.gauche), largeur = _mm256_set1_pd(g.largeur);
  const __m256d bas = _mm256_set1_pd(g.bas), hauteur = _mm256_set1_pd(g.hauteur);
  const __m256d inverse = _mm256_set1_pd(g.inverse), c = _mm256_set1_pd(g.c);
  const __m256d dx = _mm256_set1_pd(g.dx), un = _mm256_set1_pd(1.0);
  const __m256d moitie = _mm256_set1_pd(0.5);
  const __m256d colonne_max = _mm256_set1_pd(static_cast<double>(g.nx - 1));
  const __m256d ligne_max = _mm256_set1_pd(static_cast<double>(g.ny - 1));
  std::size_t gardes = 0;
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const uint32_t* m = mots + plan_flux::mots_par_candidat * k;
    const __m256d x = _mm256_add_pd(gauche, _mm256_mul_pd(largeur, uniformes_avx2(m, 0)));
    const __m256d y = _mm256_add_pd(bas, _mm256_mul_pd(hauteur, uniformes_avx2(m, 1)));
    const __m256d r = _mm256_div_pd(
        un, _mm256_sqrt_pd(_mm256_sub_pd(inverse, _mm256_mul_pd(c, uniformes_avx2(m, 2)))));
    const __m256d h = _mm256_mul_pd(r, moitie);
    const int bits = _mm256_movemask_pd(_mm256_and_pd(couvre_axe_avx2(x, h, dx, colonne_max),
                                                      couvre_axe_avx2(y, h, dx, ligne_max)));
    masque[k / 8] = static_cast<uint8_t>(masque[k / 8] | (bits << (k % 8)));
    gardes += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(bits)));
  }
  return gardes + marquer_boucle(g, mots, k, n, masque);
}
#endif

// The kept candidates of one block, marked in masque, written from p on.
__attribute__((always_inline)) inline void ecrire_boucle(const nuage& g, const uint32_t* mots,
                                                         std::size_t n, const uint8_t* masque,
                                                         position_tiree* p) {
  for (std::size_t k = 0; k < n; ++k) {
    if (((masque[k / 8] >> (k % 8)) & 1u) == 0) continue;
    candidat(g, uniforme_de_mot(mots[plan_flux::mots_par_candidat * k]), uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 1]),
             uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 2]), *p);
    bornes_noeuds(p->x, p->y, p->r, g.nx, g.ny, g.dx, *p);
    ++p;
  }
}

// Compiled for the base instruction set and for AVX2, chosen at run time.
void ecrire_base(const nuage& g, const uint32_t* mots, std::size_t n, const uint8_t* masque,
                 position_tiree* p) {
  ecrire_boucle(g, mots, n, masque, p);
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void ecrire_avx2(const nuage& g, const uint32_t* mots,
                                                 std::size_t n, const uint8_t* masque,
                                                 position_tiree* p) {
  ecrire_boucle(g, mots, n, masque, p);
}
#endif

std::size_t marquer(const nuage& g, const uint32_t* mots, std::size_t n, uint8_t* masque,
                    jeu_instructions formes) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx2(formes)) return marquer_avx2(g, mots, n, masque);
#endif
  return marquer_base(g, mots, n, masque);
}

void ecrire(const nuage& g, const uint32_t* mots, std::size_t n, const uint8_t* masque,
            position_tiree* p, jeu_instructions formes) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx2(formes)) return ecrire_avx2(g, mots, n, masque, p);
#endif
  ecrire_base(g, mots, n, masque, p);
}

// Clears the mark of each marked candidate of the block that garder refuses; returns
// how many stay marked.
std::size_t filtrer_marques(const nuage& g, const uint32_t* mots, std::size_t n,
                            uint8_t* masque, const critere_position& garder) {
  std::size_t gardes = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (((masque[k / 8] >> (k % 8)) & 1u) == 0) continue;
    position_tiree p;
    candidat(g, uniforme_de_mot(mots[plan_flux::mots_par_candidat * k]), uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 1]),
             uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 2]), p);
    bornes_noeuds(p.x, p.y, p.r, g.nx, g.ny, g.dx, p);
    if (garder(p)) {
      ++gardes;
    } else {
      masque[k / 8] = static_cast<uint8_t>(masque[k / 8] & ~(1u << (k % 8)));
    }
  }
  return gardes;
}

// The threaded form: draw the words of each block on threads and write its kept
// candidates into the list, grown by exactly their count.
void tirer_positions_par_blocs(portee_appel& portee, generateur& alea, int32_t N, const nuage& g,
                               liste_positions& liste, const critere_position* garder) {
  positions_marquees marquees;
  marquer_positions(portee, alea, N, g, garder, marquees);
  const std::size_t avant = liste.size();
  liste.resize(avant + marquees.n_gardees());
  ecrire_positions(portee, marquees, liste.data() + avant);
}

}  // namespace

nuage_candidats preparer_nuage(double x0, double x1, double y0, double y1, double c,
                               double r_min, double r_max, double dx, int32_t nx, int32_t ny) {
  const double moitie = r_max * 0.5;
  return nuage_candidats{x1 - x0 + r_max, y1 - y0 + r_max, x0 - moitie, y0 - moitie,
                         1.0 / (r_min * r_min), c, dx, nx, ny};
}

std::size_t marquer_candidats(const nuage_candidats& g, const uint32_t* mots, std::size_t n,
                              uint8_t* masque, jeu_instructions formes) {
  return marquer(g, mots, n, masque, formes);
}

void position_candidat(const nuage_candidats& g, const uint32_t* mots, std::size_t k,
                       position_tiree& p) {
  candidat(g, uniforme_de_mot(mots[plan_flux::mots_par_candidat * k]), uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 1]),
           uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 2]), p);
  bornes_noeuds(p.x, p.y, p.r, g.nx, g.ny, g.dx, p);
}

void marquer_positions(portee_appel& portee, generateur& alea, int32_t N,
                       const nuage_candidats& g, const critere_position* garder,
                       positions_marquees& marquees) {
  marquees = positions_marquees{};
  marquees.nuage = g;
  if (N <= 0) {
    marquees.places.assign(1, 0);
    return;
  }
  marquees.n_candidats = static_cast<std::size_t>(N);
  auto& blocs = marquees.blocs;
  reperer_blocs_de_mots(alea.etat, plan_flux::mots_candidats(marquees.n_candidats), blocs,
                        portee.jeu());
  marquees.masques.assign(blocs.departs.size() * octets_masque, 0);
  marquees.places.assign(blocs.departs.size() + 1, 0);
  const jeu_instructions formes = portee.jeu();
  pour_chaque_bloc_de_mots(portee, blocs, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
    const std::size_t n = nombre / plan_flux::mots_par_candidat;
    uint8_t* masque = marquees.masques.data() + static_cast<std::size_t>(b) * octets_masque;
    std::size_t& compte = marquees.places[static_cast<std::size_t>(b) + 1];
    compte = marquer(g, mots, n, masque, formes);
    if (garder != nullptr) compte = filtrer_marques(g, mots, n, masque, *garder);
  });
  for (std::size_t b = 0; b < blocs.departs.size(); ++b)
    marquees.places[b + 1] += marquees.places[b];
}

void ecrire_positions(portee_appel& portee, const positions_marquees& marquees,
                      position_tiree* sortie) {
  const nuage_candidats& g = marquees.nuage;
  const jeu_instructions formes = portee.jeu();
  pour_chaque_bloc_de_mots(portee, marquees.blocs, 0,
                           [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
                             const std::size_t k = static_cast<std::size_t>(b);
                             ecrire(g, mots, nombre / plan_flux::mots_par_candidat,
                                    marquees.masques.data() + k * octets_masque,
                                    sortie + marquees.places[k], formes);
                           });
}

void tirer_positions(portee_appel& portee, generateur& alea, int32_t N, double x0, double x1,
                     double y0, double y1, double c, double r_min, double r_max, double dx,
                     liste_positions& liste, int32_t nx, int32_t ny) {
  if (N <= 0) return;
  const nuage g = preparer_nuage(x0, x1, y0, y1, c, r_min, r_max, dx, nx, ny);
  if (portee.simple())
    tirer_positions_simple(alea, N, g, liste);
  else
    tirer_positions_par_blocs(portee, alea, N, g, liste, nullptr);
}

void tirer_positions(portee_appel& portee, generateur& alea, int32_t N, double x0, double x1,
                     double y0, double y1, double c, double r_min, double r_max, double dx,
                     liste_positions& liste, int32_t nx, int32_t ny, critere_position garder) {
  if (N <= 0) return;
  const nuage g = preparer_nuage(x0, x1, y0, y1, c, r_min, r_max, dx, nx, ny);
  if (portee.simple()) {
    const std::size_t avant = liste.size();
    tirer_positions_simple(alea, N, g, liste);
    std::size_t gardees = avant;
    for (std::size_t k = avant; k < liste.size(); ++k)
      if (garder(liste[k])) liste[gardees++] = liste[k];
    liste.resize(gardees);
  } else {
    tirer_positions_par_blocs(portee, alea, N, g, liste, &garder);
  }
}

bool noeuds_couverts(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                     position_tiree& p) {
  p.x = x;
  p.y = y;
  p.r = r;
  return bornes_noeuds(x, y, r, nx, ny, dx, p);
}

int32_t zone_influence(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                       liste_positions& liste) {
  position_tiree p;
  if (!noeuds_couverts(x, y, r, nx, ny, dx, p)) return 0;
  liste.push_back(p);
  return 1;
}

}  // namespace cascade
