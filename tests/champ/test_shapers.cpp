// Shaper profiles, read back as ln(Qr)/ln(W) on a grid of step r/4 around the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "champ/grille_essai.h"

using essai::grille;
using namespace cascade;

namespace {

// Profile value at offsets (0, 0), (r/4, 0), (r/4, r/4) of a pulse of size r = 1 at a node,
// and whether the node at r/2 was left alone.
struct mesure_profil {
  double centre, quart, diagonale;
  bool bord_intact;
};

mesure_profil mesurer(int16_t code, double W, const shaper* sh = nullptr) {
  grille g(0.25, 9, 9);
  g.shapers = sh;
  g.ajouter(1.0, 1.0, 1.0, W, code);
  g.calculer(1);
  const double l = std::log(W);
  return {std::log(g.noeud(4, 4)) / l, std::log(g.noeud(5, 4)) / l,
          std::log(g.noeud(5, 5)) / l, g.noeud(6, 4) == 1.0 && g.noeud(4, 2) == 1.0};
}

}  // namespace

TEST(Shapers, Profils) {
  const std::vector<double> descente = {1, 0}, bosse = {0, 1, 0};
  const shaper sh_descente{2, descente.data()}, sh_bosse{3, bosse.data()};
  struct cas {
    const char* nom;
    int16_t code;
    const shaper* sh;
    double centre, quart, diagonale, tolerance;
  };
  const double r8 = std::sqrt(0.125);  // distance of the diagonal node
  const std::vector<cas> table = {
      {"cos carre", 3, nullptr, 1.0, 0.5, std::pow(std::cos(r8 * M_PI), 2), 1e-12},
      {"exp", 4, nullptr, 1.0, 0.936, std::exp(1 - 1 / (1 - 0.25)), 1e-3},
      {"descente (1, 0)", 8, &sh_descente, 1.0, 0.5, 1 - 2 * r8, 1e-12},
      {"bosse (0, 1, 0)", 8, &sh_bosse, 0.0, 1.0, 2 - 4 * r8, 1e-12},
  };
  for (const cas& c : table)
    for (double W : {0.3, 2.5}) {
      const mesure_profil p = mesurer(c.code, W, c.sh);
      EXPECT_NEAR(p.centre, c.centre, 1e-11) << c.nom;
      EXPECT_NEAR(p.quart, c.quart, c.tolerance) << c.nom;
      EXPECT_NEAR(p.diagonale, c.diagonale, c.tolerance) << c.nom;
      EXPECT_TRUE(p.bord_intact) << c.nom;
    }
}

TEST(Shapers, CosCarreAuQuartDonneLaRacineDeW) {
  grille g(0.25, 9, 9);
  g.ajouter(1.0, 1.0, 1.0, 7.0, 3);
  g.calculer(1);
  EXPECT_NEAR(g.noeud(5, 4), std::sqrt(7.0), 1e-12);
  EXPECT_NEAR(g.noeud(4, 4), 7.0, 1e-12);
}

TEST(Shapers, JusteSousLeBord) {
  // r slightly above 1: the nodes at distance 0.5 are inside, with p near 0 for codes 3
  // and 4 and near the last sample for code 8.
  const std::vector<double> v = {1, 0, 0.7};
  const shaper sh{3, v.data()};
  for (int16_t code : {3, 4, 8}) {
    grille g(0.25, 9, 9);
    g.shapers = &sh;
    g.ajouter(1.0, 1.0, 1.0 + 1e-6, 5.0, code);
    g.calculer(1);
    const double p = std::log(g.noeud(6, 4)) / std::log(5.0);
    if (code == 8) {
      EXPECT_NEAR(p, 0.7, 1e-5);
    } else {
      EXPECT_NEAR(p, 0.0, 1e-5) << code;
    }
    // Codes 3 and 8 leave a visible trace; the bump of code 4 underflows to exactly 0.
    if (code != 4) {
      EXPECT_NE(g.noeud(6, 4), 1.0) << code;
    }
  }
}

TEST(Shapers, MultiplicateurNulDevient1em12) {
  const std::vector<double> v = {1, 1};
  const shaper sh{2, v.data()};
  for (int16_t code : {3, 4, 8}) {
    grille g(0.25, 9, 9);
    g.shapers = &sh;
    g.ajouter(1.0, 1.0, 1.0, 0.0, code);
    g.calculer(1);
    EXPECT_NEAR(std::log(g.noeud(4, 4)), std::log(1e-12), 1e-9) << code;
  }
}

TEST(Shapers, ProfilAUnSeulEchantillonEstPlat) {
  const double v = 0.25;
  const shaper sh{1, &v};
  grille g(0.25, 9, 9);
  g.shapers = &sh;
  g.ajouter(1.0, 1.0, 1.0, 16.0, 8);
  g.calculer(1);
  EXPECT_NEAR(g.noeud(4, 4), 2.0, 1e-12);
  EXPECT_NEAR(g.noeud(5, 5), 2.0, 1e-12);
  EXPECT_EQ(g.noeud(6, 4), 1.0);
}

TEST(Shapers, IndiceDeForme) {
  const std::vector<double> a = {0, 0}, b = {1, 1};
  const shaper sh[2] = {{2, a.data()}, {2, b.data()}};
  grille g(0.25, 9, 9);
  g.shapers = sh;
  g.ajouter(1.0, 1.0, 1.0, 3.0, 8, 0.0, 0, 1);
  g.calculer(1);
  EXPECT_NEAR(g.noeud(4, 4), 3.0, 1e-12);
}
