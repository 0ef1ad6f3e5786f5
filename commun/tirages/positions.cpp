#include "tirages/positions.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "alea/alea.h"
#include "parallele/parallele.h"

namespace cascade {
namespace {

// An integral double (result of ceil or floor) as int32, saturated at the type's ends so
// that a support far outside the grid stays outside it.
int32_t vers_int32(double v) {
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Inclusive node range ceil((centre − h)/dx) .. floor((centre + h)/dx) on one axis,
// clamped to 0 .. n − 1; false when it holds no node.
bool plage_noeuds(double centre, double h, double dx, int32_t n, int32_t& premier,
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
bool bornes_noeuds(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                   position_tiree& p) {
  const double h = r * 0.5;
  return plage_noeuds(x, h, dx, nx, p.i_min, p.i_max) &&
         plage_noeuds(y, h, dx, ny, p.j_min, p.j_max);
}

// The constants of one cloud, computed once per call.
struct nuage {
  double largeur, hauteur, gauche, bas, inverse, c, dx;
  int32_t nx, ny;
};

nuage preparer_nuage(double x0, double x1, double y0, double y1, double c, double r_min,
                     double r_max, double dx, int32_t nx, int32_t ny) {
  const double moitie = r_max * 0.5;
  return nuage{x1 - x0 + r_max, y1 - y0 + r_max, x0 - moitie, y0 - moitie,
               1.0 / (r_min * r_min), c, dx, nx, ny};
}

// One candidate from its three uniforms, in the order x, y, size.
inline void candidat(const nuage& g, double ux, double uy, double ur, position_tiree& p) {
  p.x = g.gauche + g.largeur * ux;
  p.y = g.bas + g.hauteur * uy;
  p.r = 1.0 / std::sqrt(g.inverse - g.c * ur);
}

// The plain form: one candidate after another, straight from the generator.
void tirer_positions_simple(int32_t N, const nuage& g, liste_positions& liste) {
  position_tiree p;
  for (int32_t k = 0; k < N; ++k) {
    const double ux = randu();
    const double uy = randu();
    candidat(g, ux, uy, randu(), p);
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
constexpr std::size_t candidats_par_bloc = static_cast<std::size_t>(mots_etat_mt) * 32 / 3;
constexpr std::size_t mots_par_bloc = 3 * candidats_par_bloc;
constexpr std::size_t octets_masque = candidats_par_bloc / 8;
static_assert(candidats_par_bloc % 8 == 0, "a block's mask is whole bytes");

// Marks in garde[k] whether candidate k of the block reaches a node; returns their count.
__attribute__((always_inline)) inline std::size_t marquer_boucle(const nuage& g,
                                                                 const uint32_t* mots,
                                                                 std::size_t n,
                                                                 uint8_t* garde) {
  // Locals, since the byte stores of garde could otherwise alias the constants.
  const double gauche = g.gauche, largeur = g.largeur, bas = g.bas, hauteur = g.hauteur;
  const double inverse = g.inverse, c = g.c, dx = g.dx;
  const double colonne_max = static_cast<double>(g.nx - 1);
  const double ligne_max = static_cast<double>(g.ny - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const double x = gauche + largeur * uniforme_de_mot(mots[3 * k]);
    const double y = bas + hauteur * uniforme_de_mot(mots[3 * k + 1]);
    const double r = 1.0 / std::sqrt(inverse - c * uniforme_de_mot(mots[3 * k + 2]));
    const double h = r * 0.5;
    const bool couvre =
        couvre_axe(std::ceil((x - h) / dx), std::floor((x + h) / dx), colonne_max) &
        couvre_axe(std::ceil((y - h) / dx), std::floor((y + h) / dx), ligne_max);
    garde[k] = static_cast<uint8_t>(couvre);
  }
  std::size_t gardes = 0;
  for (std::size_t k = 0; k < n; ++k) gardes += garde[k];
  return gardes;
}

// The kept candidates of one block, marked in masque, written from p on.
__attribute__((always_inline)) inline void ecrire_boucle(const nuage& g, const uint32_t* mots,
                                                         std::size_t n, const uint8_t* masque,
                                                         position_tiree* p) {
  for (std::size_t k = 0; k < n; ++k) {
    if (((masque[k / 8] >> (k % 8)) & 1u) == 0) continue;
    candidat(g, uniforme_de_mot(mots[3 * k]), uniforme_de_mot(mots[3 * k + 1]),
             uniforme_de_mot(mots[3 * k + 2]), *p);
    bornes_noeuds(p->x, p->y, p->r, g.nx, g.ny, g.dx, *p);
    ++p;
  }
}

// Both loops compiled for the base instruction set and for AVX2, chosen at run time.
std::size_t marquer_base(const nuage& g, const uint32_t* mots, std::size_t n, uint8_t* garde) {
  return marquer_boucle(g, mots, n, garde);
}
void ecrire_base(const nuage& g, const uint32_t* mots, std::size_t n, const uint8_t* masque,
                 position_tiree* p) {
  ecrire_boucle(g, mots, n, masque, p);
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::size_t marquer_avx2(const nuage& g, const uint32_t* mots,
                                                         std::size_t n, uint8_t* garde) {
  return marquer_boucle(g, mots, n, garde);
}
__attribute__((target("avx2"))) void ecrire_avx2(const nuage& g, const uint32_t* mots,
                                                 std::size_t n, const uint8_t* masque,
                                                 position_tiree* p) {
  ecrire_boucle(g, mots, n, masque, p);
}
#endif

std::size_t marquer(const nuage& g, const uint32_t* mots, std::size_t n, uint8_t* garde) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx2()) return marquer_avx2(g, mots, n, garde);
#endif
  return marquer_base(g, mots, n, garde);
}

void ecrire(const nuage& g, const uint32_t* mots, std::size_t n, const uint8_t* masque,
            position_tiree* p) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (avec_avx2()) return ecrire_avx2(g, mots, n, masque, p);
#endif
  ecrire_base(g, mots, n, masque, p);
}

// The threaded form. The words are reached in order only to note where each block
// starts; each block is then drawn twice on threads: once to count and mark the kept
// candidates, once, after the prefix sums give every block its place in the list, to
// write them. The list grows by exactly the kept count.
void tirer_positions_par_blocs(int32_t N, const nuage& g, liste_positions& liste) {
  const std::size_t n_candidats = static_cast<std::size_t>(N);
  std::vector<etat_mt> departs;
  departs.reserve((n_candidats + candidats_par_bloc - 1) / candidats_par_bloc);
  reperer_blocs(etat_uniforme(), 3 * n_candidats, mots_par_bloc, departs);
  const int32_t n_blocs = static_cast<int32_t>(departs.size());
  auto taille_bloc = [&](int32_t b) {
    const std::size_t debut = static_cast<std::size_t>(b) * candidats_par_bloc;
    return std::min(candidats_par_bloc, n_candidats - debut);
  };

  std::vector<uint8_t> masques(departs.size() * octets_masque);
  std::vector<std::size_t> places(departs.size() + 1, 0);
  pour_chaque_tache(n_blocs, [&](int32_t b) {
    const std::size_t n = taille_bloc(b);
    etat_mt etat = departs[b];
    uint32_t mots[mots_par_bloc];
    uint8_t garde[candidats_par_bloc] = {};
    tirer_mots(etat, mots, 3 * n);
    places[b + 1] = marquer(g, mots, n, garde);
    uint8_t* masque = masques.data() + static_cast<std::size_t>(b) * octets_masque;
    for (std::size_t o = 0; o < octets_masque; ++o) {
      uint8_t octet = 0;
      for (std::size_t bit = 0; bit < 8; ++bit)
        octet = static_cast<uint8_t>(octet | (garde[8 * o + bit] << bit));
      masque[o] = octet;
    }
  });
  for (int32_t b = 0; b < n_blocs; ++b) places[b + 1] += places[b];

  const std::size_t avant = liste.size();
  liste.resize(avant + places[n_blocs]);
  position_tiree* sortie = liste.data() + avant;
  pour_chaque_tache(n_blocs, [&](int32_t b) {
    const std::size_t n = taille_bloc(b);
    etat_mt etat = departs[b];
    uint32_t mots[mots_par_bloc];
    tirer_mots(etat, mots, 3 * n);
    ecrire(g, mots, n, masques.data() + static_cast<std::size_t>(b) * octets_masque,
           sortie + places[b]);
  });
}

}  // namespace

void tirer_positions(int32_t N, double x0, double x1, double y0, double y1, double c,
                     double r_min, double r_max, double dx, liste_positions& liste,
                     int32_t nx, int32_t ny) {
  if (N <= 0) return;
  const nuage g = preparer_nuage(x0, x1, y0, y1, c, r_min, r_max, dx, nx, ny);
  if (reglage_courant().chemin == chemin_calcul::simple)
    tirer_positions_simple(N, g, liste);
  else
    tirer_positions_par_blocs(N, g, liste);
}

int32_t zone_influence(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                       liste_positions& liste) {
  position_tiree p;
  p.x = x;
  p.y = y;
  p.r = r;
  if (!bornes_noeuds(x, y, r, nx, ny, dx, p)) return 0;
  liste.push_back(p);
  return 1;
}

}  // namespace cascade
