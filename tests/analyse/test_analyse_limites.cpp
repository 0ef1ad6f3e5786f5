// The analysis plug-ins at the edges of what can be estimated: realisations without a
// positive value left out of a stack with a warning (the result that of the stack
// without them), a field without any refused, orders whose moments leave the doubles
// refused, fields of extreme magnitude read scaled (exactly the same K for a power of
// two) and a dx near the largest double taken in logs.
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
const double poids[4] = {0.4, 1.2, 0.8, 1.6};
constexpr std::size_t cote = 32, noeuds = cote * cote;

// An intermittent positive field unlike the others for each graine: the binomial
// cascade times noise.
std::vector<double> realisation(unsigned graine) {
  std::vector<double> v = analyse_essai::cascade_binomiale(5, poids);
  const std::vector<double> b = analyse_essai::bruit(noeuds, graine);
  for (std::size_t k = 0; k < noeuds; ++k) v[k] *= b[k];
  return v;
}

std::vector<double> empiler(const std::vector<std::vector<double>>& champs) {
  std::vector<double> pile;
  for (const std::vector<double>& c : champs) pile.insert(pile.end(), c.begin(), c.end());
  return pile;
}

bool memes_octets(const mxArray* a, const mxArray* b) {
  return mxGetM(a) == mxGetM(b) && mxGetN(a) == mxGetN(b) &&
         std::memcmp(mxGetPr(a), mxGetPr(b), mxGetM(a) * mxGetN(a) * sizeof(double)) == 0;
}

const std::string refus_vide = "Le champ n'a aucune valeur positive (nul ou NaN partout) : rien n'est estimable !";

}  // namespace

TEST(AnalyseLimites, RealisationsSansValeurPositiveLaisseesDeCote) {
  // A stack of six: an all-zero realisation, one all NaN, one zero but for NaN nodes,
  // among three fields. Both plug-ins warn once with the count and give the bytes of
  // the stack of the three fields alone.
  std::vector<double> zero_et_nan(noeuds, 0.0);
  for (std::size_t k = 0; k < noeuds; k += 3) zero_et_nan[k] = nan_;
  const std::vector<double> a = realisation(1), b = realisation(2), c = realisation(3);
  auto avec = pile_doubles(cote, cote, 6,
                           empiler({std::vector<double>(noeuds, 0.0), a, std::vector<double>(noeuds, nan_), b,
                                    zero_et_nan, c}));
  auto sans = pile_doubles(cote, cote, 3, empiler({a, b, c}));
  auto dx = scalaire(1.0 / cote), vide = doubles(0, 0), plage = ligne({1.0 / cote, 1});
  const std::string texte = "Realisations sans valeur positive (nulles ou NaN partout) laissees de cote : 3 sur 6 !";
  struct appel {
    const char* plugin;
    int nlhs;
    std::vector<const mxArray*> suite;
  };
  auto un = scalaire(1.0), deux = scalaire(2.0), zero = scalaire(0.0);
  const std::vector<appel> appels = {
      {"analyser_champ", 11, {dx.get()}},
      {"ajuster_cascade", 8, {dx.get(), un.get(), deux.get(), zero.get(), vide.get(), vide.get(), vide.get(),
                              vide.get(), plage.get()}},
  };
  for (const appel& p : appels) {
    SCOPED_TRACE(p.plugin);
    module m(p.plugin);
    std::vector<const mxArray*> e_avec{avec.get()}, e_sans{sans.get()};
    e_avec.insert(e_avec.end(), p.suite.begin(), p.suite.end());
    e_sans.insert(e_sans.end(), p.suite.begin(), p.suite.end());
    const resultat r = appeler_sans_erreur(m, p.nlhs, e_avec);
    const resultat attendu = appeler_sans_erreur(m, p.nlhs, e_sans);
    ASSERT_FALSE(r.avertissements.empty());
    EXPECT_EQ(r.avertissements[0], texte);
    EXPECT_EQ(r.identifiants_avertissements[0], "cascade:realisations_nulles");
    EXPECT_EQ(r.avertissements.size(), attendu.avertissements.size() + 1);
    ASSERT_EQ(r.sorties.size(), attendu.sorties.size());
    for (std::size_t s = 0; s < r.sorties.size(); ++s)
      EXPECT_TRUE(memes_octets(r.sorties[s].get(), attendu.sorties[s].get())) << "output " << s;
  }
}

TEST(AnalyseLimites, RienDEstimableEstRefuse) {
  // A field, or every realisation of a stack, without a positive value: refused by both
  // plug-ins; an order whose moments are beyond the doubles (q = +-1e6), or a field with
  // boxes at one side only, is refused by analyser_champ, creating nothing.
  module analyse("analyser_champ"), ajuste("ajuster_cascade");
  auto zeros = doubles(cote, cote), pile_vide = pile_doubles(cote, cote, 2);
  std::vector<double> nuls_et_nan(2 * noeuds, nan_);
  nuls_et_nan[7] = 0.0;
  auto pile_nan = pile_doubles(cote, cote, 2, nuls_et_nan);
  auto dx = scalaire(1.0 / cote), un = scalaire(1.0), deux = scalaire(2.0), zero = scalaire(0.0), vide = doubles(0, 0);
  for (const mxArray* champ : {zeros.get(), pile_vide.get(), pile_nan.get()}) {
    attendre_refus(analyse, 1, {champ, dx.get()}, refus_vide);
    attendre_refus(ajuste, 1, {champ, dx.get(), un.get(), deux.get(), zero.get(), vide.get()}, refus_vide);
  }
  // A NaN node in every 2 x 2 box: only the side of one node has boxes.
  std::vector<double> troue = realisation(4);
  for (std::size_t j = 0; j < cote; j += 2)
    for (std::size_t i = 0; i < cote; i += 2) troue[i + j * cote] = nan_;
  auto champ = doubles(cote, cote, realisation(4)), champ_troue = doubles(cote, cote, troue);
  auto grand = ligne({1e6, 2}), petit = ligne({-1e6, 2}), ordres = ligne({-1, 2});
  const std::string refus_ordre =
      "K(q) n'est pas estimable a un des ordres demandes (moments infinis ou hors des reels representables, "
      "ou moins de deux cotes de boites utilisables) !";
  attendre_refus(analyse, 1, {champ.get(), dx.get(), grand.get()}, refus_ordre);
  attendre_refus(analyse, 11, {champ.get(), dx.get(), petit.get()}, refus_ordre);
  attendre_refus(analyse, 1, {champ_troue.get(), dx.get(), ordres.get()}, refus_ordre);
  // Orders of moderate size are estimable on the same field.
  appeler_sans_erreur(analyse, 11, {champ.get(), dx.get(), ordres.get()});
}

TEST(AnalyseLimites, GrandeursExtremes) {
  // A field times 2^±400 (exact): the same bytes of K, its error, the moments and the
  // scales, and E times 2^±800 exactly; times 1e±300 (not exact) K, alpha, C1 and beta
  // finite and within rounding of the field's. dx = 1e308: the lengths beyond the
  // doubles are Inf, and K, alpha, C1 and beta those of any dx, within rounding.
  module m("analyser_champ");
  const std::vector<double> F = empiler({realisation(5), realisation(6)});
  auto base = pile_doubles(cote, cote, 2, F);
  auto dx = scalaire(1.0 / cote);
  const resultat ref = appeler_sans_erreur(m, 11, {base.get(), dx.get()});
  struct cas {
    double facteur;
    int exposant;  // of a factor 2^exposant, else 0
    double dx;
  };
  for (const cas& c : {cas{std::ldexp(1.0, 400), 400, 1.0 / cote}, cas{std::ldexp(1.0, -400), -400, 1.0 / cote},
                       cas{1e300, 0, 1.0 / cote}, cas{1e-300, 0, 1.0 / cote}, cas{1.0, 0, 1e308}}) {
    SCOPED_TRACE(std::to_string(c.facteur) + " dx " + std::to_string(c.dx));
    std::vector<double> G(F);
    for (double& v : G) v *= c.facteur;
    auto champ = pile_doubles(cote, cote, 2, G);
    auto pas = scalaire(c.dx);
    const resultat r = appeler_sans_erreur(m, 11, {champ.get(), pas.get()});
    const std::vector<double> K = valeurs(r.sorties[0].get()), K_ref = valeurs(ref.sorties[0].get());
    for (std::size_t k = 0; k < K.size(); ++k) EXPECT_NEAR(K[k], K_ref[k], 1e-12) << "K " << k;
    for (int s : {5, 8}) {  // alpha_C1, beta
      const std::vector<double> v = valeurs(r.sorties[s].get()), v_ref = valeurs(ref.sorties[s].get());
      for (std::size_t k = 0; k < v.size(); ++k) {
        EXPECT_TRUE(std::isfinite(v[k])) << s << " " << k;
        EXPECT_NEAR(v[k], v_ref[k], 1e-9 * std::fabs(v_ref[k])) << s << " " << k;
      }
    }
    if (c.exposant != 0) {
      for (int s : {0, 1, 2, 3, 9, 10}) EXPECT_TRUE(memes_octets(r.sorties[s].get(), ref.sorties[s].get())) << s;
      const std::vector<double> E = valeurs(r.sorties[7].get()), E_ref = valeurs(ref.sorties[7].get());
      for (std::size_t k = 0; k < E.size(); ++k) EXPECT_EQ(E[k], std::ldexp(E_ref[k], 2 * c.exposant)) << k;
    }
    if (c.dx == 1e308) {
      const std::vector<double> l = valeurs(r.sorties[3].get());
      EXPECT_EQ(l[0], 1e308);
      EXPECT_EQ(l[1], std::numeric_limits<double>::infinity());
    }
  }
}
