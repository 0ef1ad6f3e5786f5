// Node ranges of a pulse and the candidate stream of the pulse cloud.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "parallele/portee_essai.h"
#include "alea/alea.h"
#include "alea/flux_reference.h"
#include "tirages/positions.h"
#include "alea/generateur_essai.h"

namespace {
// The tests that draw share this generator and reseed it with rand_init first, so their results do
// not depend on the order they run in.
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace cascade;
using essai::uniforme;

namespace {

struct cas_bornes {
  const char* nom;
  double x, y, r, dx;
  int32_t nx, ny;
  // When false, the four bounds below are fillers that the test does not compare.
  bool couvre;
  int32_t i_min, i_max, j_min, j_max;
};

}  // namespace

TEST(Positions, BornesDesNoeudsParCas) {
  // The support reaches r / 2 on either side of the centre, ends included. In the first row it is
  // [0.5, 1.5], which with dx = 0.5 holds nodes 1 to 3; in the second it is [0.2, 0.3], strictly
  // between nodes 0 and 1. The far, undefined and infinite rows give quotients no int32_t can
  // hold, yet must still end in a plain rejection or the whole grid.
  const cas_bornes cas[] = {
      {"bord du support sur un noeud", 1.0, 1.0, 1.0, 0.5, 6, 6, true, 1, 3, 1, 3},
      {"plus petit que dx entre deux noeuds", 0.25, 1.0, 0.1, 0.5, 6, 6, false, 0, 0, 0, 0},
      {"meme cas sur les lignes", 1.0, 0.25, 0.1, 0.5, 6, 6, false, 0, 0, 0, 0},
      {"coin bas gauche borne a 0", -0.3, -0.3, 1.0, 0.5, 4, 4, true, 0, 0, 0, 0},
      {"coin haut droit borne a nx-1, ny-1", 1.8, 1.8, 1.0, 0.5, 4, 4, true, 3, 3, 3, 3},
      {"a cheval sur le coin haut droit", 1.4, 1.3, 1.0, 0.5, 4, 3, true, 2, 3, 2, 2},
      {"tout entier a gauche", -0.6, 0.5, 1.0, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"au-dela de la derniere colonne", 2.1, 0.5, 0.1, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"au-dela de la derniere ligne", 0.5, 1.6, 0.1, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"tres loin a droite", 1e300, 0.5, 1.0, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"tres loin a gauche", 0.5, -1e300, 1.0, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"centre non defini", NAN, 0.5, 1.0, 0.5, 4, 4, false, 0, 0, 0, 0},
      {"taille infinie couvre tout", 0.5, 0.5, INFINITY, 0.5, 4, 5, true, 0, 3, 0, 4},
  };
  for (const cas_bornes& c : cas) {
    liste_positions liste;
    liste.reserve(1);
    const int32_t retenu = zone_influence(c.x, c.y, c.r, c.nx, c.ny, c.dx, liste);
    ASSERT_EQ(retenu, c.couvre ? 1 : 0) << c.nom;
    ASSERT_EQ(liste.size(), c.couvre ? 1u : 0u) << c.nom;
    if (!c.couvre) continue;
    const position_tiree& p = liste[0];
    EXPECT_EQ(p.x, c.x) << c.nom;
    EXPECT_EQ(p.y, c.y) << c.nom;
    EXPECT_EQ(p.r, c.r) << c.nom;
    EXPECT_EQ(p.i_min, c.i_min) << c.nom;
    EXPECT_EQ(p.i_max, c.i_max) << c.nom;
    EXPECT_EQ(p.j_min, c.j_min) << c.nom;
    EXPECT_EQ(p.j_max, c.j_max) << c.nom;
  }
}

// The rejected middle call leaves the list as it was, so the third pulse lands at index 1. Its
// support, [1.75, 2.25] by [-0.25, 0.25], holds node 4 on x and node 0 on y.
TEST(Positions, ZoneInfluenceAjouteALaSuite) {
  liste_positions liste;
  liste.reserve(3);
  EXPECT_EQ(zone_influence(1.0, 1.0, 1.0, 6, 6, 0.5, liste), 1);
  EXPECT_EQ(zone_influence(0.25, 1.0, 0.1, 6, 6, 0.5, liste), 0);
  EXPECT_EQ(zone_influence(2.0, 0.0, 0.5, 6, 6, 0.5, liste), 1);
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[1].x, 2.0);
  EXPECT_EQ(liste[1].i_min, 4);
  EXPECT_EQ(liste[1].i_max, 4);
  EXPECT_EQ(liste[1].j_min, 0);
  EXPECT_EQ(liste[1].j_max, 0);
}

// Each candidate takes three uniforms (x, y, size) whether kept or not; the kept ones
// come in candidate order, each covering exactly the nodes within h of its centre.
TEST(Positions, TroisUniformesParCandidatDansLOrdre) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const uint32_t graine = 20240607u;
  const int32_t N = 3000;
  const double x0 = 0.0, x1 = 2.0, y0 = 0.0, y1 = 1.5, r_min = 0.05, r_max = 1.0, dx = 0.1;
  const int32_t nx = 21, ny = 16;
  // Sizes follow r = 1 / sqrt(1 / r_min² - c·u): u = 0 gives r_min and u near 1 approaches r_max,
  // here 1. With r_min = 0.05, c is 399 and u = 0.5 gives about 0.071.
  const double c = 1.0 / (r_min * r_min) - 1.0;
  rand_init(alea, graine);
  liste_positions liste;
  liste.reserve(N);
  tirer_positions(portee, alea, N, x0, x1, y0, y1, c, r_min, r_max, dx, liste, nx, ny);
  ASSERT_EQ(liste.capacity(), static_cast<std::size_t>(N));

  std::mt19937 g(graine);
  std::size_t suivant = 0;
  int32_t hors_grille = 0;
  for (int32_t k = 0; k < N; ++k) {
    // Declarators are initialised from left to right, which fixes the order x, y, size; as
    // arguments of one call their order would be unspecified.
    const double ux = uniforme(g), uy = uniforme(g), ur = uniforme(g);
    // The rectangle is widened by r_max / 2 = 0.5 on all sides, so that pulses centred outside it
    // but reaching in can be drawn: x runs over [-0.5, 2.5) and y over [-0.5, 2).
    const double x = -0.5 + 3.0 * ux;
    const double y = -0.5 + 2.5 * uy;
    const double r = 1.0 / std::sqrt(1.0 / (r_min * r_min) - c * ur);
    ASSERT_GE(r, r_min);
    ASSERT_LT(r, r_max);
    // Nodes of the support, counted one by one.
    int32_t premiere = nx, derniere = -1, basse = ny, haute = -1;
    // The starting values leave premiere above derniere when no node is hit, which marks the axis
    // as missed. Indices rise, so the last hit simply overwrites derniere.
    for (int32_t i = 0; i < nx; ++i)
      if (std::fabs(i * dx - x) <= r / 2) premiere = std::min(premiere, i), derniere = i;
    for (int32_t j = 0; j < ny; ++j)
      if (std::fabs(j * dx - y) <= r / 2) basse = std::min(basse, j), haute = j;
    const bool couvre = premiere <= derniere && basse <= haute;
    if (!couvre) {
      ++hors_grille;
      continue;
    }
    ASSERT_LT(suivant, liste.size()) << "candidat " << k;
    const position_tiree& p = liste[suivant++];
    // Equality is exact, so the formulas above must round as the library's do. ASSERT stops at the
    // first mismatch, since one lost or extra position would shift those after it.
    ASSERT_EQ(p.x, x) << "candidat " << k;
    ASSERT_EQ(p.y, y) << "candidat " << k;
    ASSERT_EQ(p.r, r) << "candidat " << k;
    EXPECT_EQ(p.i_min, premiere) << "candidat " << k;
    EXPECT_EQ(p.i_max, derniere) << "candidat " << k;
    EXPECT_EQ(p.j_min, basse) << "candidat " << k;
    EXPECT_EQ(p.j_max, haute) << "candidat " << k;
  }
  EXPECT_EQ(suivant, liste.size());
  EXPECT_GT(hors_grille, 0);  // the widened rectangle does reject candidates
  // The generator stands exactly after the 3·N uniforms.
  EXPECT_EQ(randu(alea), uniforme(g));
}

TEST(Positions, AucunCandidatNeConsommeRien) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  rand_init(alea, 99u);
  liste_positions liste;
  tirer_positions(portee, alea, 0, 0.0, 1.0, 0.0, 1.0, 3.0, 0.5, 1.0, 0.1, liste, 11, 11);
  tirer_positions(portee, alea, -4, 0.0, 1.0, 0.0, 1.0, 3.0, 0.5, 1.0, 0.1, liste, 11, 11);
  EXPECT_TRUE(liste.empty());
  std::mt19937 g(99u);
  // Neither the zero nor the negative count drew anything: the next value is still the seed's
  // first uniform.
  EXPECT_EQ(randu(alea), uniforme(g));
}

// The zoom's form: sizes in [r_min, r_max) with r_max < 1, on a shifted rectangle.
TEST(Positions, TaillesEntreRMinEtRMaxSurUnRectangleDecale) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const double r_min = 0.02, r_max = 0.1;
  // With r_max below 1 its term counts: c = 2500 - 100 = 2400, so u near 1 brings the size towards
  // 1 / sqrt(100) = 0.1.
  const double c = 1.0 / (r_min * r_min) - 1.0 / (r_max * r_max);
  rand_init(alea, 5u);
  liste_positions liste;
  liste.reserve(2000);
  // Centres go up to y = -1 + r_max / 2 = -0.95 and supports to -0.90, short of row 0 at y = 0.
  tirer_positions(portee, alea, 2000, 3.0, 4.0, -2.0, -1.0, c, r_min, r_max, 0.05, liste, 100, 100);
  // Only the pulses reaching the grid (origin at node 0) stay; none here: the rectangle
  // lies below the grid's first row.
  EXPECT_TRUE(liste.empty());
  liste.clear();
  tirer_positions(portee, alea, 2000, 0.0, 1.0, 0.0, 1.0, c, r_min, r_max, 0.05, liste, 21, 21);
  ASSERT_FALSE(liste.empty());
  for (const position_tiree& p : liste) {
    EXPECT_GE(p.r, r_min);
    EXPECT_LT(p.r, r_max);
    EXPECT_GE(p.x, -r_max / 2);
    EXPECT_LT(p.x, 1.0 + r_max / 2);
  }
}
