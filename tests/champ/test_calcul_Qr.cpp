// Field accumulation: shapers in logarithms first, one exponentiation, then products.
#include <gtest/gtest.h>

#include <cmath>

#include "champ/grille_essai.h"

using essai::grille;

TEST(CalculQr, SansTirageToutVaut1) {
  grille g(0.5, 4, 3);
  g.calculer();
  for (double v : g.Qr) EXPECT_EQ(v, 1.0);
}

TEST(CalculQr, ProduitsDesMultiplieurs) {
  // Two fixed squares overlapping on column 2: 2 × 3 there, each alone elsewhere.
  grille g(1.0, 6, 4);
  g.ajouter(1.5, 1.5, 3.0, 2.0, 0);  // columns 0..3 (node 3 at x = 3 is inside)
  g.ajouter(3.5, 1.5, 1.0, 3.0, 0);  // columns 3..4, rows 1..2
  g.calculer();
  for (int32_t i = 0; i < g.nx; ++i)
    for (int32_t j = 0; j < g.ny; ++j) {
      double attendu = 1.0;
      if (i <= 3 && j <= 3) attendu *= 2.0;
      if (i >= 3 && i <= 4 && j >= 1 && j <= 2) attendu *= 3.0;
      EXPECT_EQ(g.noeud(i, j), attendu) << i << ", " << j;
    }
}

TEST(CalculQr, BornesVidesEtMultiplieurNul) {
  grille g(1.0, 4, 4);
  g.ajouter(1.0, 1.0, 2.0, 0.0, 0);
  g.positions.push_back({3, 3, 1, 3, 2, 0, 3});  // i_min > i_max: nothing
  g.tirages.push_back(g.tirages[0]);
  g.calculer();
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      EXPECT_EQ(g.noeud(i, j), (i <= 2 && j <= 2) ? 0.0 : 1.0) << i << ", " << j;
}

TEST(CalculQr, ShapersEnLogarithmesPuisProduits) {
  // Two squared-cosine pulses on node (2, 2), then a multiplicative square over it.
  grille g(0.25, 9, 9);
  g.ajouter(0.5, 0.5, 1.0, 1.5, 3);
  g.ajouter(0.5, 0.5, 1.0, 4.0, 3);
  g.ajouter(0.5, 0.5, 0.5, 3.0, 0);
  g.calculer(2);
  EXPECT_NEAR(g.noeud(2, 2), 1.5 * 4.0 * 3.0, 1e-12);
  // Outside the discs (distance r/2 and beyond) nothing was added: exactly exp(0) = 1.
  EXPECT_EQ(g.noeud(4, 2), 1.0);
  EXPECT_EQ(g.noeud(8, 8), 1.0);
  EXPECT_EQ(g.noeud(0, 0), 1.0);
}

TEST(CalculQr, ShaperDeMultiplicateurNul) {
  grille g(0.25, 5, 5);
  g.ajouter(0.5, 0.5, 1.0, 0.0, 3);
  g.calculer(1);
  EXPECT_NEAR(g.noeud(2, 2), 1e-12, 1e-24);
  EXPECT_GT(g.noeud(2, 2), 0.0);
  // At r/4 the profile is 1/2: (1e-12)^(1/2).
  EXPECT_NEAR(g.noeud(3, 2), 1e-6, 1e-16);
}

TEST(CalculQr, ToutesLesCasesRecouvertesSontEcrites) {
  // The field is fully overwritten, whatever it held before.
  grille g(0.1, 7, 5);
  g.ajouter(0.3, 0.2, 0.2, 2.0, 2);
  g.calculer();
  for (double v : g.Qr) EXPECT_TRUE(v == 1.0 || v == 2.0) << v;
}
