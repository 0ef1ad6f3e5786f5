// The general statistics and the least-squares solver, apart from fields and laws:
// leave-one-out sums against the sums recomputed term by term (one term outweighing
// the others, an infinite one), the linear jackknife of a stack against the pooled
// moments less each realisation and on threads byte for byte, the log of a product
// beyond the doubles, and Levenberg-Marquardt on a curve of known parameters, free and
// held at a bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "parallele/portee_essai.h"
#include "analyse/estimateurs.h"
#include "analyse/moindres_carres.h"
#include "analyse/statistiques.h"
#include "champs_essai.h"
#include "parallele/parallele.h"

using namespace cascade;

namespace {

const double inf_ = std::numeric_limits<double>::infinity();

bool memes_octets(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Gives the thread setting back as the tests found it.
class JackknifeFils : public ::testing::Test {};

}  // namespace

TEST(Statistiques, SommesSansUne) {
  // Columns: ordinary values, a first term outweighing the rest by 1e30, an infinite
  // middle term.
  const std::vector<std::vector<double>> termes = {
      {0.1, 1e30, 1.0}, {0.7, 1e-3, 2.0}, {1.3, 2e-3, inf_}, {0.2, 3e-3, 4.0}, {2.9, 5e-3, 5.0}};
  const std::vector<std::vector<double>> toutes = sommes_sans_chacun(termes);
  ASSERT_EQ(toutes.size(), termes.size());
  for (std::size_t r = 0; r < termes.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(memes_octets(toutes[r], somme_sans(termes, r)));
    for (std::size_t k = 0; k < 3; ++k) {
      double attendu = 0.0;
      for (std::size_t t = 0; t < termes.size(); ++t)
        if (t != r) attendu += termes[t][k];
      if (std::isinf(attendu)) EXPECT_EQ(toutes[r][k], attendu);
      else EXPECT_NEAR(toutes[r][k], attendu, 4e-16 * std::fabs(attendu));
    }
  }
  // Without the dominant term, the small ones keep their precision; without the
  // infinite one, the sum is finite.
  EXPECT_NEAR(toutes[0][1], 11e-3, 1e-18);
  EXPECT_EQ(toutes[2][2], 12.0);
  // Without the last term: the plain sum in order, to the bit.
  const double en_ordre = ((0.1 + 0.7) + 1.3) + 0.2;
  EXPECT_EQ(toutes[4][0], en_ordre);
}

TEST_F(JackknifeFils, LineaireDUnePile) {
  // Five noise fields, one with its intermittency raised: K less each realisation
  // equals K of the moments pooled without it, and the threaded path gives the bytes
  // of the plain one.
  const std::size_t cote = 32, n = cote * cote;
  std::vector<double> pile;
  for (unsigned g = 1; g <= 5; ++g) {
    std::vector<double> b = analyse_essai::bruit(n, g);
    if (g == 3)
      for (double& v : b) v = v * v * v;
    pile.insert(pile.end(), b.begin(), b.end());
  }
  demande_analyse d;
  d.ordres = {0.5, 2.0, 3.0};
  d.cotes = cotes_par_defaut(cote, cote);
  d.garder.assign(d.cotes.size(), true);
  d.dx = 1.0 / cote;
  d.distributions = false;
  const pile_champs p{pile.data(), cote, cote, 5};
  portee_appel portee_simple(essai::reglage(1, chemin_calcul::simple));
  const resultat_moments simple = analyser_moments(portee_simple, p, d);
  ASSERT_EQ(simple.K.K_sans.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r)
    EXPECT_TRUE(memes_octets(simple.K.K_sans[r], K_des_moments(moments_sans(simple.K, r), d))) << r;
  for (int32_t n_fils : {1, 2, 3, 7, 16}) {
    SCOPED_TRACE(n_fils);
    portee_appel portee(essai::reglage(n_fils));
    const resultat_moments f = analyser_moments(portee, p, d);
    EXPECT_TRUE(memes_octets(f.K.erreur_K, simple.K.erreur_K));
    for (std::size_t r = 0; r < 5; ++r) EXPECT_TRUE(memes_octets(f.K.K_sans[r], simple.K.K_sans[r]));
  }
}

TEST(Statistiques, LogDUnProduit) {
  EXPECT_EQ(log_produit(4.0, 0.25), std::log(4.0 * 0.25));
  EXPECT_EQ(log_produit(3.0, 1e-300), std::log(3.0 * 1e-300));
  EXPECT_DOUBLE_EQ(log_produit(2.0, 1e308), std::log(2.0) + std::log(1e308));
  EXPECT_DOUBLE_EQ(log_produit(1e-200, 1e-200), -400.0 * std::log(10.0));
}

TEST(Statistiques, LevenbergMarquardtGeneral) {
  // y = 2 exp(-0.5 x) at ten points: found from (1, 0); with b held below -0.7 it ends
  // on that bound.
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(0.3 * i);
    y.push_back(2.0 * std::exp(-0.5 * x.back()));
  }
  probleme_moindres_carres pb;
  pb.n_residus = x.size();
  pb.bas = {0.0, -10.0};
  pb.haut = {10.0, 10.0};
  pb.residus = [&](const std::vector<double>& t, std::vector<double>& r) {
    r.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) r[i] = y[i] - t[0] * std::exp(t[1] * x[i]);
    return true;
  };
  const std::vector<double> t = levenberg_marquardt(pb, {1.0, 0.0});
  EXPECT_NEAR(t[0], 2.0, 1e-9);
  EXPECT_NEAR(t[1], -0.5, 1e-9);
  EXPECT_LT(pb.chi2(t), 1e-18);
  // (J'J)^-1 at the solution is the inverse of J'J.
  std::vector<double> J, A, g, C;
  ASSERT_TRUE(jacobien(pb, t, J));
  normales(J, std::vector<double>(x.size(), 0.0), x.size(), 2, A, g);
  ASSERT_TRUE(inverser_normales(A, 2, C));
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j)
      EXPECT_NEAR(A[i * 2] * C[j] + A[i * 2 + 1] * C[2 + j], i == j ? 1.0 : 0.0, 1e-9);
  pb.haut[1] = -0.7;
  const std::vector<double> borne = levenberg_marquardt(pb, {1.0, -1.0});
  EXPECT_EQ(borne[1], -0.7);
}

TEST(Statistiques, QuantilesDeFisherEtCholesky) {
  // F quantiles against tabulated values (four digits).
  const double table[][4] = {{0.99, 3, 5, 12.06}, {0.99, 1, 10, 10.04}, {0.99, 5, 20, 4.103},
                             {0.95, 2, 10, 4.103}, {0.5, 4, 4, 1.0}};
  for (const auto& t : table) EXPECT_NEAR(cascade::quantile_fisher(t[0], t[1], t[2]), t[3], 5e-4 * t[3]) << t[1];
  // L L' gives A back; a singular matrix is refused.
  std::vector<double> A{4, 2, 0.4, 2, 5, 1, 0.4, 1, 3}, L = A;
  ASSERT_TRUE(cascade::cholesky(L, 3, 1e-10));
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < 3; ++k) s += L[i * 3 + k] * L[j * 3 + k];
      EXPECT_NEAR(s, A[i * 3 + j], 1e-14);
      if (j > i) EXPECT_EQ(L[i * 3 + j], 0.0);
    }
  std::vector<double> singuliere{1, 1, 1, 1};
  EXPECT_FALSE(cascade::cholesky(singuliere, 2, 1e-10));
}
