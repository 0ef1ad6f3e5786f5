// Our in-process host: errors end the call and free what it created, warnings and
// printed text are captured, arrays are zero-filled and column-major.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hote_local.h"

using namespace hote_local;

TEST(HoteLocal, ErreurLibereCeQueLAppelACree) {
  module m("essai_hote");
  auto action = scalaire(1);
  const std::size_t avant = tableaux_vivants();
  resultat r = m.appeler(1, {action.get()});
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message, "Erreur voulue !");
  EXPECT_TRUE(r.sorties.empty());
  EXPECT_EQ(r.tableaux_liberes, 1u);
  EXPECT_EQ(tableaux_vivants(), avant);
}

TEST(HoteLocal, AvertissementTexteEtSorties) {
  module m("essai_hote");
  auto action = scalaire(2);
  resultat r = m.appeler(2, {action.get()});
  ASSERT_FALSE(r.erreur);
  ASSERT_EQ(r.avertissements.size(), 1u);
  EXPECT_EQ(r.avertissements[0], "Attention !");
  EXPECT_EQ(r.texte, "valeur : 42\n");
  ASSERT_EQ(r.sorties.size(), 2u);
  EXPECT_EQ(valeurs(r.sorties[1].get()), (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(r.tableaux_liberes, 0u);
}

// An output that memory cannot hold ends the call with our host's own error, and the
// outputs made before it are released.
TEST(HoteLocal, SortieTropGrandeDevientLErreurDeLHote) {
  module m("essai_hote");
  auto action = scalaire(8);
  const std::size_t avant = tableaux_vivants();
  resultat r = m.appeler(2, {action.get()});
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message, message_memoire_hote);
  EXPECT_EQ(r.identifiant, "");
  EXPECT_EQ(r.tableaux_liberes, 1u);
  EXPECT_EQ(tableaux_vivants(), avant);
}

TEST(HoteLocal, MatriceEntiereRemplieDeZeros) {
  module m("essai_hote");
  auto action = scalaire(3);
  resultat r = m.appeler(1, {action.get()});
  ASSERT_FALSE(r.erreur);
  const mxArray* t = r.sorties[0].get();
  ASSERT_TRUE(mxIsInt32(t));
  const int32_t* d = static_cast<const int32_t*>(mxGetData(t));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d[k], k == 5 ? 7 : 0);
}

TEST(HoteLocal, ExceptionEtrangereSignalee) {
  module m("essai_hote");
  auto action = scalaire(4);
  resultat r = m.appeler(1, {action.get()});
  EXPECT_TRUE(r.exception_etrangere);
  EXPECT_FALSE(r.erreur);
}

TEST(HoteLocal, HorlogeFixee) {
  fixer_horloge(123456u);
  EXPECT_TRUE(horloge_fixee());
  EXPECT_EQ(horloge(), 123456u);
  liberer_horloge();
  EXPECT_FALSE(horloge_fixee());
  EXPECT_GT(horloge(), 1600000000u);
}

// A plug-in's module state lives as long as one of its module objects: a second object
// made meanwhile shares it, and an object made once they are all gone starts afresh.
TEST(HoteLocal, EtatDuModuleJusquAuDernierObjet) {
  auto action = scalaire(7);
  auto compter = [&](const module& m) {
    const resultat r = m.appeler(1, {action.get()});
    return r.erreur ? -1.0 : valeurs(r.sorties[0].get())[0];
  };
  auto charge = [] {
    const std::vector<std::string> noms = module::charges();
    return std::count(noms.begin(), noms.end(), "essai_hote");
  };
  ASSERT_EQ(charge(), 0);
  {
    const module m("essai_hote");
    EXPECT_EQ(charge(), 1);
    EXPECT_EQ(compter(m), 1.0);
    EXPECT_EQ(compter(m), 2.0);
    const module autre("essai_hote");
    EXPECT_EQ(compter(autre), 3.0);
  }
  EXPECT_EQ(charge(), 0);
  const module neuf("essai_hote");
  EXPECT_EQ(compter(neuf), 1.0);
}

TEST(HoteLocal, RefusEtMemoireEpuiseeDeviennentDesErreurs) {
  // executer_protege: a refusal or a failed allocation ends the call with the plug-in's
  // error, and what the call created is released.
  module m("essai_hote");
  struct cas {
    double action;
    const char* message;
    std::size_t liberes;
  };
  for (const cas& c : {cas{5, "Refus voulu !", 1}, cas{6, "Memoire insuffisante !", 0}}) {
    auto action = scalaire(c.action);
    resultat r = m.appeler(1, {action.get()});
    EXPECT_FALSE(r.exception_etrangere);
    EXPECT_TRUE(r.erreur);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.identifiant, "cascade:essai_hote");
    EXPECT_EQ(r.tableaux_liberes, c.liberes);
  }
}
