// analyser_champ through our host: every refusal in order with its message and nothing
// created, the outputs' shapes for a field and a 3-D stack, the defaults of [].
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "champs_essai.h"
#include "hote_local.h"
#include "outils/aide.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;
using outils_test::attendre_refus;

namespace {
const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf_ = std::numeric_limits<double>::infinity();
}  // namespace

TEST(AnalyserChamp, RefusDansLOrdre) {
  module m("analyser_champ");
  auto champ = doubles(4, 4, std::vector<double>(16, 1.0));
  auto un = scalaire(1.0), vide = doubles(0, 0);
  auto negatif = doubles(4, 4, {1, 1, -1}), infini = doubles(4, 4, {1, inf_}), petit = doubles(1, 4, {1, 1, 1, 1});
  auto complexe = de_classe(mxDOUBLE_CLASS, 4, 4, true), entier = de_classe(mxINT32_CLASS, 4, 4);
  auto zero = scalaire(0.0), nan_s = scalaire(nan_), deux = ligne({1, 2});
  auto ordres_nan = ligne({1, nan_}), matrice = doubles(2, 2, {1, 2, 3, 4});
  auto cotes_trop = ligne({1, 5}), cotes_egaux = ligne({2, 2}), cotes_frac = ligne({1, 1.5});
  auto plage_inverse = ligne({0.5, 0.1}), plage_un_cote = ligne({1.5, 3.5}), plage_trois = ligne({1, 2, 3});
  auto eta_nul = ligne({0.5, 0}), q_un = scalaire(1.0);
  auto champ_nan = doubles(4, 4, {1, -1, nan_}), demi = scalaire(0.5);
  const std::string cotes_msg =
      "Les cotes des boites doivent etre des entiers de 1 a min(ny, nx), au moins deux differents !";
  const std::string plage_msg = "La plage d'ajustement doit etre [l_min l_max] avec 0 < l_min < l_max !";
  struct cas {
    int nlhs;
    std::vector<const mxArray*> entrees;
    std::string message;
  };
  const std::vector<cas> table = {
      {1, {champ.get()}, "Mauvais nombre d'arguments !"},
      {17, {champ.get(), un.get()}, "Mauvais nombre d'arguments !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
           vide.get(), vide.get(), vide.get()},
       "Mauvais nombre d'arguments !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), deux.get()},
       "axe doit etre 3 (pile ny x nx x M) ou 1 (pile M x ny x nx) !"},
      {1, {negatif.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
           un.get()},
       "H doit etre dans ]-1, 1[, ou NaN pour l'estimer !"},
      {1, {negatif.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
           deux.get()},
       "H doit etre dans ]-1, 1[, ou NaN pour l'estimer !"},
      {1, {champ_nan.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
           nan_s.get()},
       "Les valeurs du champ doivent etre finies (sans NaN) quand H n'est pas nul !"},
      {1, {infini.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
           demi.get()},
       "Les valeurs du champ doivent etre finies (sans NaN) quand H n'est pas nul !"},
      {1, {complexe.get(), nan_s.get()}, "Le champ doit etre un tableau reel de doubles !"},
      {1, {entier.get(), un.get()}, "Le champ doit etre un tableau reel de doubles !"},
      {1, {petit.get(), un.get()}, "Le champ doit avoir au moins 2 x 2 noeuds !"},
      {1, {negatif.get(), nan_s.get()},
       "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !"},
      {1, {infini.get(), un.get()},
       "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !"},
      {1, {champ.get(), zero.get()}, "dx doit etre un scalaire strictement positif et fini !"},
      {1, {champ.get(), nan_s.get()}, "dx doit etre un scalaire strictement positif et fini !"},
      {1, {champ.get(), deux.get()}, "dx doit etre un scalaire strictement positif et fini !"},
      {1, {champ.get(), un.get(), ordres_nan.get()}, "Les ordres q doivent etre un vecteur de reels finis !"},
      {1, {champ.get(), un.get(), matrice.get()}, "Les ordres q doivent etre un vecteur de reels finis !"},
      {1, {champ.get(), un.get(), vide.get(), cotes_trop.get()}, cotes_msg},
      {1, {champ.get(), un.get(), vide.get(), cotes_egaux.get()}, cotes_msg},
      {1, {champ.get(), un.get(), vide.get(), cotes_frac.get()}, cotes_msg},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), plage_inverse.get()}, plage_msg},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), plage_trois.get()}, plage_msg},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), plage_un_cote.get()},
       "La plage d'ajustement doit contenir au moins deux cotes de boites !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), eta_nul.get()},
       "Les valeurs de eta doivent etre des reels strictement positifs et finis !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), q_un.get()},
       "q_dtm doit etre un scalaire reel strictement positif, fini et different de 1 !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), plage_inverse.get()},
       "La plage du spectre doit etre [k_min k_max] avec 0 <= k_min < k_max !"},
      {1, {champ.get(), un.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), plage_trois.get()},
       "La plage du spectre doit etre [k_min k_max] avec 0 <= k_min < k_max !"},
  };
  for (const cas& c : table) {
    SCOPED_TRACE(c.message);
    attendre_refus(m, c.nlhs, c.entrees, c.message);
  }
}

// A binomial cascade and a noise field are stacked as two realisations, with three orders of
// magnitude of checks: shapes, a few known values, then the defaults.
TEST(AnalyserChamp, SortiesDUnePile) {
  module m("analyser_champ");
  const std::size_t n = 32;
  const double poids[4] = {0.4, 1.2, 0.8, 1.6};
  std::vector<double> valeurs = analyse_essai::cascade_binomiale(5, poids);
  const std::vector<double> b = analyse_essai::bruit(n * n, 2);
  // The second realisation follows the first in memory, giving the 2 n² values that the n x n x 2
  // stack takes.
  valeurs.insert(valeurs.end(), b.begin(), b.end());
  auto pile = pile_doubles(n, n, 2, valeurs);
  // dx = 1/32 makes the side of the field exactly 1, which the check on the last box side relies
  // on.
  auto dx = scalaire(1.0 / n), ordres = ligne({1, 3}), vide = doubles(0, 0), eta = ligne({0.5, 1, 2});
  const resultat r = appeler_sans_erreur(m, 11, {pile.get(), dx.get(), ordres.get(), vide.get(), vide.get(), eta.get()});
  ASSERT_EQ(r.sorties.size(), 11u);
  struct forme { std::size_t m, n; };
  // Two orders give the 2 rows of the first three outputs. Six columns fit the dyadic sides 1, 2,
  // 4, 8, 16 and 32, and 16 is half of the 32 nodes.
  const forme formes[11] = {{2, 1}, {2, 1}, {2, 6}, {1, 6}, {1, 3}, {1, 4}, {1, 16}, {1, 16}, {1, 3}, {50, 6}, {1, 51}};
  for (std::size_t s = 0; s < 11; ++s) {
    EXPECT_EQ(mxGetM(r.sorties[s].get()), formes[s].m) << s;
    EXPECT_EQ(mxGetN(r.sorties[s].get()), formes[s].n) << s;
  }
  EXPECT_NEAR(mxGetPr(r.sorties[0].get())[0], 0.0, 1e-15);   // K(1)
  EXPECT_GT(mxGetPr(r.sorties[1].get())[1], 0.0);            // two different realisations
  EXPECT_DOUBLE_EQ(mxGetPr(r.sorties[3].get())[5], 1.0);     // the side of the field, 32 dx
  // One output by default, the orders' defaults with [].
  const resultat un = appeler_sans_erreur(m, 0, {pile.get(), dx.get(), vide.get()});
  ASSERT_EQ(un.sorties.size(), 1u);
  EXPECT_EQ(mxGetM(un.sorties[0].get()), 6u);
}

TEST(AnalyserChamp, LesPremieresSortiesSeulesDonnentLesMemesOctets) {
  // A call asking for fewer outputs computes less (no double trace moments, spectrum,
  // distributions or added order 2) but not differently.
  module m("analyser_champ");
  const std::size_t n = 32;
  auto champ = doubles(n, n, analyse_essai::bruit(n * n, 7));
  // Order 2 is left out of the request so that the full call has to add it, and the added order
  // must not show in the outputs.
  auto dx = scalaire(1.0 / n), ordres = ligne({0.5, 3});
  const resultat tout = appeler_sans_erreur(m, 11, {champ.get(), dx.get(), ordres.get()});
  for (int nlhs : {1, 2, 4, 5, 8, 9, 10}) {
    SCOPED_TRACE(nlhs);
    const resultat r = appeler_sans_erreur(m, nlhs, {champ.get(), dx.get(), ordres.get()});
    for (int s = 0; s < nlhs; ++s) {
      const mxArray* a = r.sorties[static_cast<std::size_t>(s)].get();
      const mxArray* b = tout.sorties[static_cast<std::size_t>(s)].get();
      // Equal sizes are asserted first because memcmp below takes its length from a alone and
      // would read past a smaller b.
      ASSERT_EQ(mxGetM(a), mxGetM(b));
      ASSERT_EQ(mxGetN(a), mxGetN(b));
      // Comparing bytes is stricter than comparing values: it tells 0.0 from -0.0 and accepts a
      // NaN only if its bits are the same.
      EXPECT_EQ(std::memcmp(mxGetPr(a), mxGetPr(b), mxGetM(a) * mxGetN(a) * sizeof(double)), 0) << s;
    }
  }
}

TEST(AnalyserChamp, PlagesParDefautEtOrdreDeLaPile) {
  // The default fit range is the fit's rule, 4 dx to 1/16 of the field's smaller side;
  // a small field fits every side; the spectrum's range is its own input, 1/l_max to
  // 1/l_min by default; a stack M x ny x nx read with axe = 1 gives the bytes of the
  // same stack ny x nx x M, and read without it draws the order warning.
  module m("analyser_champ");
  const std::size_t n = 128, M = 3;
  std::vector<double> valeurs;
  for (std::size_t r = 0; r < M; ++r) {
    const std::vector<double> b = analyse_essai::bruit(n * n, 11 + static_cast<unsigned>(r));
    valeurs.insert(valeurs.end(), b.begin(), b.end());
  }
  auto pile = pile_doubles(n, n, M, valeurs);
  auto dx = scalaire(0.5), vide = doubles(0, 0), ordres = ligne({0.5, 2, 3});
  auto plage = ligne({4 * 0.5, 128 * 0.5 / 16}), tout = ligne({0.5, 64.0});
  auto spectre = ligne({0.1, 0.5}), axe = scalaire(1.0);
  const auto egales = [](const resultat& a, const resultat& b, std::size_t s) {
    const mxArray* x = a.sorties[s].get();
    const mxArray* y = b.sorties[s].get();
    return mxGetM(x) == mxGetM(y) && mxGetN(x) == mxGetN(y) &&
           std::memcmp(mxGetPr(x), mxGetPr(y), mxGetM(x) * mxGetN(x) * sizeof(double)) == 0;
  };
  const resultat defaut = appeler_sans_erreur(m, 9, {pile.get(), dx.get(), ordres.get()});
  const resultat donnee = appeler_sans_erreur(m, 9, {pile.get(), dx.get(), ordres.get(), vide.get(), plage.get()});
  const resultat large = appeler_sans_erreur(m, 9, {pile.get(), dx.get(), ordres.get(), vide.get(), tout.get()});
  for (std::size_t s : {0u, 1u, 8u}) EXPECT_TRUE(egales(defaut, donnee, s)) << s;
  EXPECT_FALSE(egales(defaut, large, 0));
  EXPECT_TRUE(defaut.avertissements.empty());
  // The spectrum's range moves beta alone: [k_min k_max] = [1/l_max 1/l_min] of plage
  // gives the default's beta, another range another beta and the same K.
  auto k_defaut = ligne({1.0 / 4.0, 1.0 / 2.0});
  const resultat k_meme = appeler_sans_erreur(
      m, 9, {pile.get(), dx.get(), ordres.get(), vide.get(), vide.get(), vide.get(), vide.get(), k_defaut.get()});
  const resultat k_autre = appeler_sans_erreur(
      m, 9, {pile.get(), dx.get(), ordres.get(), vide.get(), vide.get(), vide.get(), vide.get(), spectre.get()});
  EXPECT_TRUE(egales(defaut, k_meme, 8));
  EXPECT_TRUE(egales(defaut, k_autre, 0));
  EXPECT_NE(mxGetPr(k_autre.sorties[8].get())[0], mxGetPr(defaut.sorties[8].get())[0]);
  // A 32 x 32 field: 4 dx to 2 dx holds no side, so every side is fitted.
  const std::size_t p = 32;
  auto petit = doubles(p, p, analyse_essai::bruit(p * p, 5));
  auto toutes = ligne({0.5, 16.0});
  const resultat petit_defaut = appeler_sans_erreur(m, 2, {petit.get(), dx.get(), ordres.get()});
  const resultat petit_tout = appeler_sans_erreur(m, 2, {petit.get(), dx.get(), ordres.get(), vide.get(), toutes.get()});
  EXPECT_TRUE(egales(petit_defaut, petit_tout, 0));
  // The same stack as M x ny x nx.
  std::vector<double> transposee(valeurs.size());
  for (std::size_t r = 0; r < M; ++r)
    for (std::size_t k = 0; k < n * n; ++k) transposee[k * M + r] = valeurs[r * n * n + k];
  auto tournee = pile_doubles(M, n, n, transposee);
  const resultat par_axe = appeler_sans_erreur(
      m, 9, {tournee.get(), dx.get(), ordres.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), axe.get()});
  for (std::size_t s = 0; s < 9; ++s) EXPECT_TRUE(egales(defaut, par_axe, s)) << s;
  EXPECT_TRUE(par_axe.avertissements.empty());
  const resultat sans_axe = appeler_sans_erreur(m, 1, {tournee.get(), dx.get(), ordres.get()});
  ASSERT_EQ(sans_axe.identifiants_avertissements.size(), 1u);
  EXPECT_EQ(sans_axe.identifiants_avertissements[0], "cascade:ordre_pile");
  EXPECT_EQ(sans_axe.avertissements[0],
            "La premiere dimension du champ est plus petite que les deux autres : elle est lue comme "
            "une pile ny x nx x M (une pile M x ny x nx se donne avec axe = 1) !");
}

// The fluctuation outputs after the others, which they leave unchanged; with H held the
// flux estimators read |integrer_champ(champ, -H, dx)| of each realisation (a signed
// field accepted) and the spectrum the field, 1 + 2H - K(2) the theory's slope; with H
// NaN the flux is differentiated by the H of the sixteenth output, the Haar xi(1).
TEST(AnalyserChamp, FluctuationsEtFluxDifferencie) {
  module m("analyser_champ"), integration("integrer_champ");
  const std::size_t n = 64;
  // A signed stack of H near -0.2: noise integrated by 0.8, less 1.
  std::vector<double> signe;
  for (unsigned r = 0; r < 2; ++r) {
    auto bruit = doubles(n, n, analyse_essai::bruit(n * n, 3 + r));
    auto ordre = scalaire(0.8);
    const resultat f = appeler_sans_erreur(integration, 1, {bruit.get(), ordre.get()});
    for (double v : hote_local::valeurs(f.sorties[0].get())) signe.push_back(v - 1.0);
  }
  auto pile = pile_doubles(n, n, 2, signe);
  auto dx = scalaire(1.0 / n), ordres = ligne({1, 2}), vide = doubles(0, 0);
  auto positif = pile_doubles(n, n, 2, analyse_essai::bruit(2 * n * n, 4));
  // NaN (Haar at side 1, increments at the side of the field) compared by their bytes.
  const auto octets = [](const mxArray* a) {
    const std::vector<double> v = hote_local::valeurs(a);
    std::vector<unsigned char> o(v.size() * sizeof(double));
    if (!v.empty()) std::memcpy(o.data(), v.data(), o.size());
    return o;
  };
  const resultat onze = appeler_sans_erreur(m, 11, {positif.get(), dx.get(), ordres.get()});
  const resultat seize = appeler_sans_erreur(m, 16, {positif.get(), dx.get(), ordres.get()});
  ASSERT_EQ(seize.sorties.size(), 16u);
  for (std::size_t s = 0; s < 11; ++s)
    EXPECT_EQ(octets(onze.sorties[s].get()), octets(seize.sorties[s].get())) << s;
  const std::size_t formes[5][2] = {{2, 7}, {2, 2}, {2, 7}, {2, 2}, {1, 2}};
  for (std::size_t s = 11; s < 16; ++s) {
    EXPECT_EQ(mxGetM(seize.sorties[s].get()), formes[s - 11][0]) << s;
    EXPECT_EQ(mxGetN(seize.sorties[s].get()), formes[s - 11][1]) << s;
  }
  // H is the Haar xi(1), fitted over the same sides as K.
  EXPECT_EQ(hote_local::valeurs(seize.sorties[15].get())[0], hote_local::valeurs(seize.sorties[12].get())[0]);

  const auto flux_de = [&](double H) {
    auto moins_H = scalaire(-H);
    std::vector<double> flux;
    for (std::size_t r = 0; r < 2; ++r) {
      auto une = doubles(n, n, std::vector<double>(signe.begin() + static_cast<std::ptrdiff_t>(r * n * n),
                                                   signe.begin() + static_cast<std::ptrdiff_t>((r + 1) * n * n)));
      const resultat f = appeler_sans_erreur(integration, 1, {une.get(), moins_H.get(), dx.get()});
      for (double v : hote_local::valeurs(f.sorties[0].get())) flux.push_back(std::fabs(v));
    }
    return pile_doubles(n, n, 2, flux);
  };
  for (double H : {0.4, nan_}) {
    SCOPED_TRACE(H);
    auto h = scalaire(H);
    const resultat r = appeler_sans_erreur(
        m, 16, {pile.get(), dx.get(), ordres.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
                h.get()});
    const double H_flux = std::isnan(H) ? hote_local::valeurs(r.sorties[15].get())[0] : H;
    auto flux = flux_de(H_flux);
    const resultat sur_flux = appeler_sans_erreur(m, 11, {flux.get(), dx.get(), ordres.get()});
    for (std::size_t s : {0, 1, 2, 4, 5, 9})
      EXPECT_EQ(octets(r.sorties[s].get()), octets(sur_flux.sorties[s].get())) << s;
    const std::vector<double> K = hote_local::valeurs(r.sorties[0].get()), beta = hote_local::valeurs(r.sorties[8].get());
    EXPECT_EQ(beta[2], 1.0 + 2.0 * H_flux - K[1]);
    // The spectrum and the fluctuations are the field's: those of a call on the field.
    const resultat sur_champ = appeler_sans_erreur(
        m, 16, {pile.get(), dx.get(), ordres.get(), vide.get(), vide.get(), vide.get(), vide.get(), vide.get(),
                vide.get(), scalaire(0.1).get()});
    for (std::size_t s : {6, 7, 11, 12, 13, 14, 15})
      EXPECT_EQ(octets(r.sorties[s].get()), octets(sur_champ.sorties[s].get())) << s;
  }
  // Without H a signed field is refused as before.
  attendre_refus(m, 1, {pile.get(), dx.get()},
                 "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !");
}
