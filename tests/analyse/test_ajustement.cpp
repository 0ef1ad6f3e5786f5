// The fit of a law to K(q): the theory's own curves give back their parameters for each
// law and motif class, held parameters stay where they are held, a curve that cannot
// tell its parameters apart is reported as such, and ajuster_cascade's refusals come in
// order with their messages, creating nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analyse/ajustement.h"
#include "analyse/statistiques.h"
#include "hote_local.h"
#include "modes_essai.h"
#include "outils/aide.h"

using namespace cascade;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

struct cas_exact {
  const char* nom;
  int32_t type_loi;
  std::array<double, 3> vrais;
  int32_t motif, angle;
  std::vector<double> profil;
  bool mu_libre;
};

// The exact Kn of the true law at the orders, with errors of 1 % of |Kn| (plus a floor).
demande_ajustement demande_exacte(const cas_exact& c, const std::vector<double>& q) {
  demande_ajustement d;
  d.type_loi = essai::type_loi(c.type_loi);
  d.forme.motif = essai::motif(c.motif);
  d.forme.angle = c.angle;
  d.forme.profil = c.profil;
  d.mu_libre = c.mu_libre;
  d.r_min = 1e-3;
  d.n_echantillons = 1e6;
  modele_cascade m;
  m.l.type_loi = essai::type_loi(c.type_loi);
  m.forme = d.forme;
  m.aire = aire_empreinte(d.forme);
  for (double ordre : q) {
    const double K = K_normalise_de(m, c.vrais, ordre);
    d.ordres.push_back(ordre);
    d.K.push_back(K);
    d.erreur_K.push_back(0.01 * std::fabs(K) + 1e-4);
  }
  return d;
}

}  // namespace

TEST(Ajustement, CourbesExactesRendentLeursParametres) {
  const std::vector<double> q{-0.5, 0, 0.25, 0.5, 1, 1.5, 2, 2.5, 3};
  const cas_exact table[] = {
      {"loi 1, mu lie, disque", 1, {-0.15, 0.3, 0.8}, 2, 0, {}, false},
      {"loi 1, mu libre, carre", 1, {-0.4, 0.5, 1.5}, 1, 0, {}, true},
      {"loi 2, carre tourne", 2, {0.7, 0.0, 1.2}, 1, 1, {}, false},
      {"loi 3, disque", 3, {0.4, 0.0, 0.9}, 2, 0, {}, false},
      {"loi 3, cos carre", 3, {0.3, 0.0, 1.1}, 3, 0, {}, false},
      {"loi 2, profil", 2, {1.5, 0.0, 0.6}, 8, 0, {1.0, 0.7, 0.2, 0.0}, false},
  };
  for (const cas_exact& c : table) {
    SCOPED_TRACE(c.nom);
    const resultat_ajustement r = ajuster_loi(demande_exacte(c, q));
    ASSERT_EQ(r.refus, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.parametres[k], c.vrais[k], 1e-8 * (1 + std::fabs(c.vrais[k])));
    EXPECT_LT(r.residu, 1e-12);
    EXPECT_FALSE(r.mediocre);
    // Orders 0 and 1 are left out, and those from min(qD, qs) on.
    std::vector<double> attendus;
    for (double o : q)
      if (o != 0 && o != 1 && o < std::min(r.qD, r.qs)) attendus.push_back(o);
    EXPECT_EQ(r.ordres, attendus);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(r.erreurs[k]) && r.erreurs[k] >= 0.0);
  }
}

TEST(Ajustement, ParametresTenusEtBornes) {
  const std::vector<double> q{0.5, 1.5, 2, 2.5};
  // densite held at its true value: only W0 moves, and its error alone is given.
  cas_exact c{"loi 3", 3, {0.5, 0.0, 1.3}, 2, 0, {}, false};
  demande_ajustement d = demande_exacte(c, q);
  d.fixes = {nan_, nan_, 1.3};
  resultat_ajustement r = ajuster_loi(d);
  EXPECT_NEAR(r.parametres[0], 0.5, 1e-9);
  EXPECT_EQ(r.parametres[2], 1.3);
  EXPECT_EQ(r.erreurs[2], 0.0);
  EXPECT_GT(r.erreurs[0], 0.0);
  EXPECT_EQ(r.ddl, 3);
  // densite held at a wrong value: W0 takes what it can, and the residual shows the misfit.
  d.fixes = {nan_, nan_, 2.6};
  r = ajuster_loi(d);
  EXPECT_EQ(r.parametres[2], 2.6);
  EXPECT_TRUE(r.mediocre);
  // A beta-model curve (W0 = 0) ends on the bound: error NaN, flagged.
  c.vrais = {0.0, 0.0, 0.7};
  r = ajuster_loi(demande_exacte(c, q));
  EXPECT_EQ(r.parametres[0], 0.0);
  EXPECT_TRUE(r.sur_borne[0]);
  EXPECT_TRUE(std::isnan(r.erreurs[0]));
  EXPECT_NEAR(r.parametres[2], 0.7, 1e-8);
  // Law 1 with sigma2 held: mu tied to it, densite alone fitted.
  cas_exact l1{"loi 1", 1, {-0.1, 0.2, 1.0}, 2, 0, {}, false};
  d = demande_exacte(l1, q);
  d.fixes = {nan_, 0.2, nan_};
  r = ajuster_loi(d);
  EXPECT_EQ(r.parametres[0], -0.1);
  EXPECT_NEAR(r.parametres[2], 1.0, 1e-9);
  EXPECT_EQ(r.erreurs[0], 0.0);
  EXPECT_EQ(r.erreurs[1], 0.0);
}

TEST(Ajustement, OrdresRetenusEtIdentifiabilite) {
  // Law 2 strongly intermittent: qD is about 2.6, so the orders from it on are left out.
  cas_exact c{"loi 2", 2, {3.0, 0.0, 1.0}, 2, 0, {}, false};
  const resultat_ajustement r = ajuster_loi(demande_exacte(c, {0.5, 1.5, 2, 3, 4}));
  EXPECT_LT(r.qD, 3.0);
  EXPECT_EQ(r.ordres, (std::vector<double>{0.5, 1.5, 2}));
  EXPECT_NEAR(r.parametres[0], 3.0, 1e-8);
  // One order for two free parameters: refused.
  EXPECT_STREQ(ajuster_loi(demande_exacte(c, {0, 1, 2})).refus, message_trop_peu_d_ordres);
  // Two orders of the same value cannot separate Temp from densite: errors infinite.
  const resultat_ajustement s = ajuster_loi(demande_exacte(c, {2, 2}));
  EXPECT_TRUE(s.non_identifiable);
  EXPECT_TRUE(std::isinf(s.erreurs[0]) && std::isinf(s.erreurs[2]));
}

TEST(Ajustement, JackknifeDesRepliques) {
  // Replicates that are exact curves of known laws: each refit gives its own law back,
  // so the errors are the jackknife's spread of those laws, (M - 1)/M times the sum of
  // squared departures.
  const std::vector<double> q{0.25, 0.5, 1.5, 2};
  cas_exact c{"loi 2", 2, {0.8, 0.0, 1.0}, 2, 0, {}, false};
  demande_ajustement d = demande_exacte(c, q);
  const double Temp[] = {0.78, 0.80, 0.83, 0.79};
  const double densite[] = {1.02, 0.99, 0.97, 1.02};
  double mT = 0.0, md = 0.0;
  for (int r = 0; r < 4; ++r) {
    cas_exact cr = c;
    cr.vrais = {Temp[r], 0.0, densite[r]};
    d.K_repliques.push_back(demande_exacte(cr, q).K);
    mT += Temp[r] / 4;
    md += densite[r] / 4;
  }
  double vT = 0.0, vd = 0.0;
  for (int r = 0; r < 4; ++r) {
    vT += 0.75 * (Temp[r] - mT) * (Temp[r] - mT);
    vd += 0.75 * (densite[r] - md) * (densite[r] - md);
  }
  const resultat_ajustement r = ajuster_loi(d);
  EXPECT_NEAR(r.parametres[0], 0.8, 1e-8);
  EXPECT_NEAR(r.erreurs[0], std::sqrt(vT), 1e-7);
  EXPECT_NEAR(r.erreurs[2], std::sqrt(vd), 1e-7);
}

TEST(Ajustement, QuantileDuChi2) {
  // Wilson-Hilferty against tabulated 0.99 quantiles of chi2_nu, divided by nu.
  const double table[][2] = {{1, 6.635}, {3, 11.345}, {5, 15.086}, {10, 23.209}, {30, 50.892}};
  for (const auto& t : table)
    EXPECT_NEAR(quantile_chi2_reduit(static_cast<int32_t>(t[0])) * t[0], t[1], 0.02 * t[1]) << t[0];
  EXPECT_TRUE(std::isnan(quantile_chi2_reduit(0)));
}

TEST(AjusterCascade, RefusDansLOrdre) {
  using namespace hote_local;
  module m("ajuster_cascade");
  auto champ = doubles(16, 16, std::vector<double>(256, 1.0));
  auto dx = scalaire(1.0 / 16), un = scalaire(1.0), deux = scalaire(2.0), zero = scalaire(0.0);
  auto vide = doubles(0, 0), neuf = scalaire(9.0), demi = scalaire(0.5);
  auto negatif = doubles(4, 4, {1, -1}), ordres_nan = ligne({1, nan_}), paire = ligne({1, 2});
  auto fixes_tous = ligne({0.1, 0, 1}), fixes_sigma = ligne({nan_, -1, nan_}), fixes_densite = ligne({nan_, nan_, 0});
  auto plage_un = ligne({0.5, 0.6}), plage_inverse = ligne({0.5, 0.1}), plage_large = ligne({1.0 / 16, 1});
  auto cinq = scalaire(5.0), points = doubles(2, 2, {0, 1, 0, 1});
  const std::string plage_msg = "La plage d'ajustement doit etre [l_min l_max] avec 0 < l_min < l_max !";
  struct cas {
    int nlhs;
    std::vector<const mxArray*> entrees;
    std::string message;
  };
  const auto base = [&](std::vector<const mxArray*> suite) {
    std::vector<const mxArray*> e{champ.get(), dx.get(), deux.get(), deux.get(), zero.get(), vide.get()};
    e.insert(e.end(), suite.begin(), suite.end());
    return e;
  };
  const std::vector<cas> table = {
      {1, {champ.get(), dx.get()}, "Il faut six a treize arguments en entree !"},
      {10, base({}), "Il faut au plus neuf arguments en sortie !"},
      {1, {negatif.get(), dx.get(), deux.get(), deux.get(), zero.get(), vide.get()},
       "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !"},
      {1, {champ.get(), zero.get(), deux.get(), deux.get(), zero.get(), vide.get()},
       "dx doit etre un scalaire strictement positif et fini !"},
      {1, {champ.get(), dx.get(), cinq.get(), deux.get(), zero.get(), vide.get()}, "Loi inconnue !"},
      {1, {champ.get(), dx.get(), deux.get(), neuf.get(), zero.get(), vide.get()}, "type de motif inconnu !"},
      {1, {champ.get(), dx.get(), deux.get(), deux.get(), deux.get(), vide.get()}, "angle doit etre egal a 0 ou 1 !"},
      {1, {champ.get(), dx.get(), deux.get(), cinq.get(), zero.get(), points.get()},
       "La matrice des points de la forme est invalide !"},
      {1, base({ordres_nan.get()}), "Les ordres q doivent etre un vecteur de reels finis !"},
      {1, base({vide.get(), paire.get()}),
       "Les parametres fixes doivent etre un vecteur de trois valeurs (NaN pour un parametre libre) !"},
      {1, {champ.get(), dx.get(), un.get(), deux.get(), zero.get(), vide.get(), vide.get(), fixes_sigma.get()},
       "Le parametre sigma2 doit etre positif !"},
      {1, base({vide.get(), fixes_densite.get()}), "La parametre de densite de la loi doit etre strictement positif !"},
      {1, base({vide.get(), fixes_tous.get()}), "Il faut au moins un parametre libre !"},
      {1, base({vide.get(), vide.get(), zero.get()}), "r_min doit etre un scalaire strictement positif !"},
      {1, base({vide.get(), vide.get(), deux.get()}), "r_min doit etre strictement inferieur a 1 !"},
      // The default range [4 dx, 1/8] holds no side of this field.
      {1, base({}), "La plage d'ajustement doit contenir au moins deux cotes de boites !"},
      {1, base({vide.get(), vide.get(), vide.get(), plage_inverse.get()}), plage_msg},
      {1, base({vide.get(), vide.get(), vide.get(), plage_un.get()}),
       "La plage d'ajustement doit contenir au moins deux cotes de boites !"},
      {1, base({vide.get(), vide.get(), vide.get(), plage_large.get(), demi.get()}), "mu_libre doit etre egal a 0 ou 1 !"},
      {1, base({vide.get(), vide.get(), vide.get(), plage_large.get(), vide.get(), un.get()}),
       "erreurs doit etre 0 (jackknife) ou un nombre entier de repliques du bootstrap, de 2 a 10000 !"},
      // A constant field: K = 0 with no error at every order, none is fitted.
      {1, base({vide.get(), vide.get(), vide.get(), plage_large.get()}), message_trop_peu_d_ordres},
  };
  for (const cas& c : table) {
    SCOPED_TRACE(c.message);
    outils_test::attendre_refus(m, c.nlhs, c.entrees, c.message);
  }
}

TEST(Ajustement, DegenerescencesSignalees) {
  // Each degeneracy on a curve that shows it, and none on a well-determined fit.
  const std::vector<double> q{0.25, 0.5, 0.75, 1.5, 2, 2.5};
  struct cas {
    const char* nom;
    cas_exact loi;
    double erreur_plancher;  // added to the errors of K: large, the data say little
    bool excessive, correles, non_simulable;
  };
  const cas table[] = {
      {"bien determine", {"loi 3", 3, {0.5, 0.0, 1.0}, 2, 0, {}, false}, 0.0, false, false, false},
      // Multipliers close to 1: only sigma2·densite is seen, neither alone.
      {"sigma2 infime", {"loi 1", 1, {-5e-5, 1e-4, 1.0}, 2, 0, {}, false}, 1e-3, true, true, false},
      // A dense cascade of weak multipliers: more pulses than one simulation draws on
      // the unit square at r_min = 1e-3, and (as on the real fields where this was
      // seen) W0 and densite seen through one combination only.
      {"densite enorme", {"loi 3", 3, {0.95, 0.0, 2e3}, 2, 0, {}, false}, 0.0, true, true, true},
  };
  for (const cas& c : table) {
    SCOPED_TRACE(c.nom);
    demande_ajustement d = demande_exacte(c.loi, q);
    for (double& e : d.erreur_K) e += c.erreur_plancher;
    d.x_max = 1.0;
    d.y_max = 1.0;
    const resultat_ajustement r = ajuster_loi(d);
    ASSERT_EQ(r.refus, nullptr) << r.qs;
    const bool excessive = r.erreur_excessive[0] || r.erreur_excessive[1] || r.erreur_excessive[2];
    EXPECT_EQ(excessive, c.excessive);
    for (int k = 0; k < 3; ++k)
      if (r.erreur_excessive[k]) EXPECT_GT(r.erreurs[k], std::fabs(r.parametres[k])) << k;
    EXPECT_EQ(std::fabs(r.correlation) > seuil_correlation, c.correles) << r.correlation;
    EXPECT_EQ(r.refus_simulation != nullptr, c.non_simulable);
    if (c.non_simulable) {
      EXPECT_STREQ(r.refus_simulation, message_trop_de_candidats);
      // The largest density simulable is the limit of the simulation's own count.
      const double c_tailles = 1.0 / (d.r_min * d.r_min) - 1.0;
      EXPECT_LT(candidats_simulation(r.densite_simulable * (1 - 1e-12), c_tailles, 1.0, 1.0),
                candidats_simulation_max);
      EXPECT_GE(candidats_simulation(r.densite_simulable * (1 + 1e-12), c_tailles, 1.0, 1.0),
                candidats_simulation_max);
    }
  }
  // Without a domain, no count is checked.
  demande_ajustement d = demande_exacte(table[2].loi, q);
  EXPECT_EQ(ajuster_loi(d).refus_simulation, nullptr);
}

TEST(Ajustement, MoindresCarresGeneralises) {
  // Replicates of a curve with correlated departures: the residual is the minimum of
  // the quadratic form of the residuals in the inverse of K's jackknife covariance at
  // the orders fitted (closed form with densite alone free: K'S^-1K - (h'S^-1K)²/h'S^-1h,
  // h the law's Kn at densite 1), its threshold Hotelling's for that covariance's degrees
  // of freedom; the parameters are those of the fit weighed by 1/erreur_K².
  const std::vector<double> q{0.25, 0.5, 1.5, 2};
  const cas_exact c{"loi 2", 2, {0.8, 0.0, 1.0}, 2, 0, {}, false};
  demande_ajustement d = demande_exacte(c, q);
  d.fixes = {0.8, nan_, nan_};
  const std::size_t n = q.size(), M = 8;
  // A departure of the estimate along a direction the replicates hardly vary in.
  const double decalage[] = {1e-4, -2e-4, 3e-4, -1e-4};
  for (std::size_t i = 0; i < n; ++i) d.K[i] += decalage[i];
  for (std::size_t r = 0; r < M; ++r) {
    std::vector<double> K = d.K;
    // A large common part in q² and three small ones: correlated orders, full rank.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = 0; k < n; ++k)
        K[i] += (k == 0 ? 0.01 : 1e-5) * std::sin(1.3 * (k + 1.0) * r + k) * std::pow(q[i], k + 2.0 - 2.0 * (k % 2));
    d.K_repliques.push_back(K);
  }
  const resultat_ajustement r = ajuster_loi(d);
  ASSERT_EQ(r.refus, nullptr);
  ASSERT_EQ(r.ordres.size(), n);
  EXPECT_EQ(r.retrait_covariance, 0.0);  // nu = 7 >= n + 2: the covariance as estimated
  // The covariance S, then S^-1 [K h] by Gauss-Jordan.
  std::vector<double> moyenne(n, 0.0), S(n * n, 0.0);
  for (const auto& K : d.K_repliques)
    for (std::size_t i = 0; i < n; ++i) moyenne[i] += K[i] / M;
  for (const auto& K : d.K_repliques)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) S[i * n + j] += (K[i] - moyenne[i]) * (K[j] - moyenne[j]) * (M - 1.0) / M;
  modele_cascade m;
  m.l.type_loi = d.type_loi;
  m.forme = d.forme;
  m.aire = aire_empreinte(d.forme);
  std::vector<double> h(n), xK = d.K, xh(n);
  for (std::size_t i = 0; i < n; ++i) xh[i] = h[i] = K_normalise_de(m, {0.8, 0.0, 1.0}, q[i]);
  for (std::size_t k = 0; k < n; ++k) {
    const double pivot = S[k * n + k];
    for (std::size_t j = 0; j < n; ++j) S[k * n + j] /= pivot;
    xK[k] /= pivot;
    xh[k] /= pivot;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = S[i * n + k];
      for (std::size_t j = 0; j < n; ++j) S[i * n + j] -= f * S[k * n + j];
      xK[i] -= f * xK[k];
      xh[i] -= f * xh[k];
    }
  }
  double KK = 0.0, hK = 0.0, hh = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    KK += d.K[i] * xK[i];
    hK += h[i] * xK[i];
    hh += h[i] * xh[i];
  }
  const double chi2 = KK - hK * hK / hh;
  EXPECT_EQ(r.ddl, 3);
  EXPECT_NEAR(r.residu * r.ddl, chi2, 1e-6 * chi2);
  EXPECT_TRUE(r.mediocre);
  EXPECT_DOUBLE_EQ(r.seuil_residu, 7.0 / 5.0 * quantile_fisher(0.99, 3, 5));
  // The parameters are those of the fit weighed apart, which sees no misfit.
  d.moindres_carres_generalises = false;
  const resultat_ajustement a = ajuster_loi(d);
  EXPECT_EQ(a.parametres, r.parametres);
  EXPECT_EQ(a.erreurs, r.erreurs);
  EXPECT_FALSE(a.mediocre);
  EXPECT_TRUE(std::isnan(a.retrait_covariance));
}
