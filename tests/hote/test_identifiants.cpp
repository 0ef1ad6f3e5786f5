// Every refusal of every plug-in carries the identifier "cascade:<plug-in>"; the
// convergence warning carries "cascade:convergence".
#include <gtest/gtest.h>

#include <string>

#include "hote/graine_essai.h"
#include "hote/plugins_cascade.h"
#include "hote_local.h"

using namespace hote_local;

TEST(Identifiants, ErreursDeChaquePlugin) {
  for (const char* nom : essai::plugins_cascade) {
    module m(nom);
    // An empty input list is one that each plug-in must refuse, so the same call serves them all
    // without inputs suited to each.
    const resultat r = m.appeler(1, {});
    EXPECT_TRUE(r.erreur) << nom;
    EXPECT_EQ(r.identifiant, std::string("cascade:") + nom);
  }
}

TEST(Identifiants, AvertissementDeConvergence) {
  module m("simuler_cascade");
  // A fixed seed makes the run repeatable. The guard must outlive the call, because its destructor
  // gives CASCADE_GRAINE back its earlier value.
  const essai::graine_imposee g(1u);
  auto x = scalaire(1), r = scalaire(0.1), dx = scalaire(1.0 / 16), loi = scalaire(2);
  auto parametres = ligne({4, 0, 1}), motif = scalaire(2), angle = scalaire(0);
  const resultat avertit = m.appeler(
      3, {x.get(), x.get(), r.get(), dx.get(), loi.get(), parametres.get(), motif.get(), angle.get()});
  ASSERT_FALSE(avertit.erreur) << avertit.message;
  // A wrong count must stop the test, since both warning lists are indexed at 0 just below.
  ASSERT_EQ(avertit.avertissements.size(), 1u);
  EXPECT_EQ(avertit.avertissements[0], "La convergence n'est pas guarantie !");
  EXPECT_EQ(avertit.identifiants_avertissements[0], "cascade:convergence");
}
