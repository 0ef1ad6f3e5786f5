// The trace moment estimators against fields whose answer is exact: a constant field,
// the deterministic binomial cascade (K(q) and K(q, eta) in closed form), boxes with
// NaN left out against a box-by-box recomputation; the threaded path against the plain
// one byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analyse/estimateurs.h"
#include "parallele/portee_essai.h"
#include "analyse/spectre.h"
#include "champs_essai.h"
#include "parallele/parallele.h"

using namespace cascade;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

demande_analyse demande_pour(std::size_t ny, std::size_t nx, std::vector<double> ordres,
                             std::vector<double> eta = {}) {
  demande_analyse d;
  d.ordres = std::move(ordres);
  d.cotes = cotes_par_defaut(ny, nx);
  d.garder.assign(d.cotes.size(), true);
  d.dx = 1.0 / static_cast<double>(nx);
  d.eta = std::move(eta);
  return d;
}

class Estimateurs : public ::testing::Test {
 protected:
  portee_appel portee{essai::reglage_par_defaut()};
};

const double poids[4] = {0.4, 1.2, 0.8, 1.6};

}  // namespace

TEST_F(Estimateurs, ChampConstantSansIntermittence) {
  // 4 and its powers 2 and 16 are exact, so are the box sums and their means.
  const std::vector<double> champ(64 * 48, 4.0);
  const pile_champs p{champ.data(), 64, 48, 1};
  const demande_analyse d = demande_pour(64, 48, {-1.0, 0.5, 2.0, 3.0}, {0.5, 1.0, 2.0});
  const resultat_moments r = analyser_moments(portee, p, d);
  for (double K : r.K.K) EXPECT_EQ(K, 0.0);
  for (double e : r.K.erreur_K) EXPECT_EQ(e, 0.0);
  for (double m : r.K.moments) EXPECT_EQ(m, 1.0);
  // Every box in the one class holding log 1 = 0, for every side.
  const std::size_t ncl = r.distributions.bornes.size() - 1;
  for (std::size_t c = 0; c < r.echelles.size(); ++c) {
    double masse = 0.0;
    for (std::size_t k = 0; k < ncl; ++k)
      masse += r.distributions.densites[k + ncl * c] * (r.distributions.bornes[k + 1] - r.distributions.bornes[k]);
    EXPECT_NEAR(masse, 1.0, 1e-12);
  }
  const estimation_dtm dtm = analyser_double_trace(portee, p, d);
  for (double K : dtm.K_eta) EXPECT_EQ(K, 0.0);
  EXPECT_TRUE(std::isnan(dtm.alpha));  // no intermittency to fit
}

TEST_F(Estimateurs, CascadeBinomialeExacte) {
  const int n = 7;
  const std::vector<double> champ = analyse_essai::cascade_binomiale(n, poids);
  const std::size_t cote = std::size_t{1} << n;
  const std::vector<double> ordres{-0.5, 0.5, 1.0, 2.0, 3.0};
  const pile_champs p{champ.data(), cote, cote, 1};
  const demande_analyse d = demande_pour(cote, cote, ordres, {0.3, 0.7, 1.5});
  const resultat_moments r = analyser_moments(portee, p, d);
  ASSERT_EQ(r.echelles.size(), static_cast<std::size_t>(n + 1));
  for (std::size_t k = 0; k < ordres.size(); ++k) {
    SCOPED_TRACE(ordres[k]);
    const double K = analyse_essai::K_binomial(ordres[k], poids);
    EXPECT_NEAR(r.K.K[k], K, 1e-12);
    EXPECT_LT(r.K.erreur_K[k], 1e-12);
    // M(q, 2^-j) = 2^(j K(q)): side 2^(n - j) nodes.
    for (int j = 0; j <= n; ++j)
      EXPECT_NEAR(r.K.moments[k + ordres.size() * static_cast<std::size_t>(n - j)], std::exp2(j * K),
                  1e-12 * std::exp2(j * K));
  }
  // The field raised to eta is the cascade of the raised weights.
  const estimation_dtm dtm = analyser_double_trace(portee, p, d);
  for (std::size_t e = 0; e < d.eta.size(); ++e) {
    const double eta = d.eta[e];
    const double attendu = analyse_essai::K_binomial(d.q_dtm * eta, poids) -
                           d.q_dtm * analyse_essai::K_binomial(eta, poids);
    EXPECT_NEAR(dtm.K_eta[e], attendu, 1e-12) << "eta " << eta;
  }
  EXPECT_TRUE(std::isfinite(dtm.alpha));
  EXPECT_TRUE(std::isfinite(dtm.C1));
}

TEST_F(Estimateurs, PileDeRealisations) {
  // Two cascades of permuted weights: the same K, so the spread of the slopes is 0;
  // the moments are those of the boxes of both.
  const int n = 5;
  const double autres[4] = {1.6, 0.4, 1.2, 0.8};
  std::vector<double> pile = analyse_essai::cascade_binomiale(n, poids);
  const std::vector<double> deuxieme = analyse_essai::cascade_binomiale(n, autres);
  pile.insert(pile.end(), deuxieme.begin(), deuxieme.end());
  const std::size_t cote = std::size_t{1} << n;
  const pile_champs p{pile.data(), cote, cote, 2};
  const resultat_moments r = analyser_moments(portee, p, demande_pour(cote, cote, {2.0, 3.0}));
  EXPECT_NEAR(r.K.K[0], analyse_essai::K_binomial(2.0, poids), 1e-12);
  EXPECT_LT(r.K.erreur_K[0], 1e-12);
  // A stack of a field and noise: with two fields the jackknife of the pooled K is half
  // the difference of the two fields' slopes.
  std::vector<double> melange = analyse_essai::cascade_binomiale(n, poids);
  const std::vector<double> b = analyse_essai::bruit(cote * cote, 3);
  melange.insert(melange.end(), b.begin(), b.end());
  const demande_analyse d = demande_pour(cote, cote, {2.0});
  const resultat_moments m = analyser_moments(portee, pile_champs{melange.data(), cote, cote, 2}, d);
  const double K0 = analyser_moments(portee, pile_champs{melange.data(), cote, cote, 1}, d).K.K[0];
  const double K1 = analyser_moments(portee, pile_champs{melange.data() + cote * cote, cote, cote, 1}, d).K.K[0];
  EXPECT_NEAR(m.K.erreur_K[0], std::fabs(K0 - K1) / 2.0, 1e-12);
}

TEST_F(Estimateurs, MomentsSansUneRealisation) {
  // A stack of three noise fields, one with a NaN node: the moments pooled without the
  // middle one, and K from them, are those of the stack of the other two.
  const std::size_t cote = 16, n = cote * cote;
  std::vector<double> pile;
  for (uint32_t g = 1; g <= 3; ++g) {
    const std::vector<double> b = analyse_essai::bruit(n, g);
    pile.insert(pile.end(), b.begin(), b.end());
  }
  pile[2 * n + 5] = nan_;
  const demande_analyse d = demande_pour(cote, cote, {0.5, 2.0, 3.0});
  const resultat_moments tout = analyser_moments(portee, pile_champs{pile.data(), cote, cote, 3}, d);
  std::vector<double> deux(pile.begin(), pile.begin() + n);
  deux.insert(deux.end(), pile.begin() + 2 * n, pile.end());
  const resultat_moments r = analyser_moments(portee, pile_champs{deux.data(), cote, cote, 2}, d);
  const std::vector<double> M = moments_sans(tout.K, 1);
  ASSERT_EQ(M.size(), r.K.moments.size());
  for (std::size_t k = 0; k < M.size(); ++k) EXPECT_NEAR(M[k], r.K.moments[k], 1e-13 * r.K.moments[k]);
  const std::vector<double> K = K_des_moments(M, d);
  for (std::size_t k = 0; k < K.size(); ++k) EXPECT_NEAR(K[k], r.K.K[k], 1e-12);
  EXPECT_EQ(K_des_moments(tout.K.moments, d), tout.K.K);
}

TEST_F(Estimateurs, ErreurDeKPourUnePileEstLeJackknife) {
  // Three fields of unlike intermittency: the error of the pooled K is the jackknife of
  // K over the stacks less one field, each recomputed from its own fields; at order 3
  // it is well away from the standard error of the fields' own slopes.
  const int n = 5;
  const std::size_t cote = std::size_t{1} << n, nn = cote * cote;
  const double calme[4] = {0.9, 1.1, 1.0, 1.0};
  std::vector<double> pile = analyse_essai::cascade_binomiale(n, poids);
  const std::vector<double> b = analyse_essai::cascade_binomiale(n, calme);
  const std::vector<double> c = analyse_essai::bruit(nn, 7);
  pile.insert(pile.end(), b.begin(), b.end());
  pile.insert(pile.end(), c.begin(), c.end());
  const demande_analyse d = demande_pour(cote, cote, {0.5, 2.0, 3.0});
  const resultat_moments r = analyser_moments(portee, pile_champs{pile.data(), cote, cote, 3}, d);
  std::vector<std::vector<double>> K_sans;
  for (std::size_t exclue = 0; exclue < 3; ++exclue) {
    std::vector<double> deux;
    for (std::size_t k = 0; k < 3; ++k)
      if (k != exclue) deux.insert(deux.end(), pile.begin() + k * nn, pile.begin() + (k + 1) * nn);
    K_sans.push_back(analyser_moments(portee, pile_champs{deux.data(), cote, cote, 2}, d).K.K);
  }
  for (std::size_t q = 0; q < d.ordres.size(); ++q) {
    const double m = (K_sans[0][q] + K_sans[1][q] + K_sans[2][q]) / 3.0;
    double s = 0.0;
    for (const std::vector<double>& K : K_sans) s += (K[q] - m) * (K[q] - m);
    EXPECT_NEAR(r.K.erreur_K[q], std::sqrt(2.0 / 3.0 * s), 1e-12) << "q = " << d.ordres[q];
  }
  const double e_pentes = moyenne_et_erreur(r.K.pentes[2]).erreur;
  EXPECT_GT(std::fabs(r.K.erreur_K[2] - e_pentes), 0.1 * e_pentes);
}

TEST_F(Estimateurs, BoitesAvecNaNLaisseesDeCote) {
  // 13 x 11 nodes, NaN at a few nodes; sides that leave rows and columns over.
  const std::size_t ny = 13, nx = 11;
  std::vector<double> champ = analyse_essai::bruit(ny * nx, 5);
  for (std::size_t k : {0u, 17u, 60u, 142u}) champ[k] = nan_;
  // 4 and 6 come from the sums of 2 and 3, given out of order.
  const std::vector<int32_t> cotes{1, 2, 3, 5, 11, 6, 4};
  const std::vector<double> ordres{-1.0, 0.5, 2.0};
  const moments_realisation m = moments_de_trace(portee, champ.data(), ny, nx, cotes, ordres, nullptr);
  for (std::size_t c = 0; c < cotes.size(); ++c) {
    const std::size_t s = static_cast<std::size_t>(cotes[c]);
    std::vector<double> sommes;
    for (std::size_t J = 0; J < nx / s; ++J)
      for (std::size_t I = 0; I < ny / s; ++I) {
        double t = 0.0;
        bool manque = false;
        for (std::size_t j = J * s; j < J * s + s; ++j)
          for (std::size_t i = I * s; i < I * s + s; ++i) {
            manque = manque || std::isnan(champ[i + j * ny]);
            t += champ[i + j * ny];
          }
        if (!manque) sommes.push_back(t);
      }
    SCOPED_TRACE(s);
    EXPECT_EQ(m.n_boites[c], static_cast<double>(sommes.size()));
    if (sommes.empty()) {
      EXPECT_TRUE(std::isnan(m.moments[ordres.size() * c]));
      continue;
    }
    double moyenne = 0.0;
    for (double v : sommes) moyenne += v / static_cast<double>(sommes.size());
    for (std::size_t k = 0; k < ordres.size(); ++k) {
      double M = 0.0;
      for (double v : sommes) M += std::pow(v / moyenne, ordres[k]) / static_cast<double>(sommes.size());
      EXPECT_NEAR(m.moments[k + ordres.size() * c], M, 1e-13 * M);
    }
  }
  // The side of 11 holds a NaN in its one box: no box left.
  EXPECT_EQ(m.n_boites[4], 0.0);
}

TEST_F(Estimateurs, BoitesNullesAuxOrdresNulEtNegatif) {
  // One zero node among ones: at side 1 the zero ratio gives x^0 = 1 and x^-1 = inf.
  std::vector<double> champ(16, 1.0);
  champ[5] = 0.0;
  const std::vector<double> ordres{0.0, -1.0, 1.0, 2.0};
  const moments_realisation m = moments_de_trace(portee, champ.data(), 4, 4, {1, 2}, ordres, nullptr);
  const double r = 16.0 / 15.0;  // the ratio of a one to the mean
  EXPECT_EQ(m.moments[0], 1.0);
  EXPECT_EQ(m.moments[1], std::numeric_limits<double>::infinity());
  EXPECT_NEAR(m.moments[2], 1.0, 1e-15);
  EXPECT_NEAR(m.moments[3], 15.0 * r * r / 16.0, 1e-15);
  EXPECT_EQ(m.moments[4], 1.0);  // side 2: no zero box
  EXPECT_TRUE(std::isfinite(m.moments[5]));
}

TEST_F(Estimateurs, DroiteExacte) {
  const droite_ajustee d = ajuster_droite({0, 1, 2, 3, 4}, {1, 3, 5, 7, nan_}, {true, true, true, true, true});
  EXPECT_EQ(d.n_points, 4);
  EXPECT_EQ(d.pente, 2.0);
  EXPECT_EQ(d.ordonnee, 1.0);
  EXPECT_EQ(d.erreur_pente, 0.0);
  // Two points: a slope without an error.
  const droite_ajustee deux = ajuster_droite({0, 1, 2}, {1, 3, 4}, {true, true, false});
  EXPECT_EQ(deux.pente, 2.0);
  EXPECT_TRUE(std::isnan(deux.erreur_pente));
}

TEST_F(Estimateurs, FilsMemesOctetsQueLeCheminSimple) {
  const std::size_t ny = 67, nx = 53;
  std::vector<double> pile = analyse_essai::bruit(ny * nx * 2, 9);
  for (std::size_t k = 0; k < pile.size(); k += 97) pile[k] = nan_;
  pile[5] = 0.0;
  const pile_champs p{pile.data(), ny, nx, 2};
  demande_analyse d = demande_pour(ny, nx, {-0.5, 1.5, 2.0, 3.0}, {0.5, 1.5});
  d.cotes = {1, 2, 3, 4, 7, 16, 53};
  d.garder.assign(d.cotes.size(), true);
  struct tout {
    resultat_moments m;
    estimation_dtm dtm;
    spectre_puissance s;
  };
  auto calculer = [&](portee_appel& sous) {
    return tout{analyser_moments(sous, p, d), analyser_double_trace(sous, p, d),
                calculer_spectre(sous, p, d.dx)};
  };
  auto octets_egaux = [](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  portee_appel simple_portee(essai::reglage(1, chemin_calcul::simple));
  const tout simple = calculer(simple_portee);
  for (int32_t n_fils : {1, 2, 3, 7, 16}) {
    SCOPED_TRACE(n_fils);
    portee_appel portee_fils(essai::reglage(n_fils));
    const tout f = calculer(portee_fils);
    EXPECT_TRUE(octets_egaux(f.m.K.moments, simple.m.K.moments));
    EXPECT_TRUE(octets_egaux(f.m.K.K, simple.m.K.K));
    EXPECT_TRUE(octets_egaux(f.m.distributions.densites, simple.m.distributions.densites));
    EXPECT_TRUE(octets_egaux(f.dtm.K_eta, simple.dtm.K_eta));
    EXPECT_TRUE(octets_egaux(f.s.E, simple.s.E));
  }
}
