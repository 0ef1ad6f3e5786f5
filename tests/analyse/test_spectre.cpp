// The power spectrum: all the power of a cosine in its ring with the field's variance,
// the slope of independent noise, and the fast sizes the transforms use.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyse/spectre.h"
#include "champs_essai.h"
#include "parallele/portee_essai.h"

using namespace cascade;

TEST(Spectre, CosinusDansSonAnneau) {
  // 1 + 0.5 cos(2 pi 5 x / 64) on 64 x 48 nodes: variance 0.125, all of it at n = 5
  // of the 48-node ring grid (N = 48, k_n = n / (N dx)).
  portee_appel portee(essai::reglage_par_defaut());
  const std::size_t ny = 48, nx = 64;
  const double dx = 0.5;
  std::vector<double> champ(ny * nx);
  for (std::size_t j = 0; j < nx; ++j)
    for (std::size_t i = 0; i < ny; ++i) champ[i + j * ny] = 1.0 + 0.5 * std::cos(2 * M_PI * 5.0 * i / 48.0);
  const spectre_puissance s = calculer_spectre(portee, pile_champs{champ.data(), ny, nx, 1}, dx);
  ASSERT_EQ(s.k.size(), 24u);
  EXPECT_DOUBLE_EQ(s.k[4], 5.0 / (48 * dx));
  const double dk = 1.0 / (48 * dx);
  for (std::size_t n = 0; n < s.E.size(); ++n) {
    if (n == 4) EXPECT_NEAR(s.E[n] * dk, 0.125, 1e-14);
    else EXPECT_LT(s.E[n] * dk, 1e-28) << n;
  }
}

TEST(Spectre, BruitIndependant) {
  // A flat 2-D spectrum integrated over rings of radius k grows as k: beta = -1, within
  // four standard errors of the mean over 8 realisations.
  portee_appel portee(essai::reglage_par_defaut());
  const std::size_t n = 128, m = 8;
  const std::vector<double> pile = analyse_essai::bruit(n * n * m, 11);
  const spectre_puissance s = calculer_spectre(portee, pile_champs{pile.data(), n, n, m}, 1.0);
  const pente_spectrale p = ajuster_spectre(s, 0.0, INFINITY);
  EXPECT_GT(p.erreur_beta, 0.0);
  EXPECT_LT(std::fabs(p.beta + 1.0), 4.0 * p.erreur_beta) << p.beta << " +- " << p.erreur_beta;
}

TEST(Spectre, TaillesRapides) {
  struct cas { std::size_t n, attendu; };
  for (const cas c : {cas{4097, 4096}, cas{257, 256}, cas{250, 250}, cas{7, 6}, cas{2, 2}, cas{127, 125}})
    EXPECT_EQ(taille_rapide(c.n), c.attendu) << c.n;
}
