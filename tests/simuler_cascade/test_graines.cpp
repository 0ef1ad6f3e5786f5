// Seeds of the simulation and the zoom: the clock, read once per second, and the seed
// imposed through CASCADE_GRAINE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hote/graine_essai.h"
#include "hote_local.h"
#include "simuler_cascade/simulation_essai.h"

using hote_local::module;
using hote_local::resultat;
using hote_local::tableau;

namespace {

const std::string message_graine =
    "CASCADE_GRAINE doit etre un entier decimal de 0 a 4294967295 !";

// A law-3 simulation under the clock as it stands (no CASCADE_GRAINE).
std::vector<double> tirages_horloge(const module& m) {
  essai_simulation::demande d;
  d.type_loi = 3;
  d.parametres = {0.4, 0.0, 1.0};
  const std::vector<tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const tableau& t : e) p.push_back(t.get());
  const resultat r = m.appeler(3, p);
  EXPECT_FALSE(r.erreur) << r.message;
  return r.erreur ? std::vector<double>{} : hote_local::valeurs(r.sorties[1].get());
}

std::vector<double> tirages_graine(const module& m, const std::string& graine) {
  const essai::graine_imposee g(graine.c_str());
  return tirages_horloge(m);
}

}  // namespace

// Ten calls within one second draw ten different pulse sets; the first is the call seeded
// with that second, and the next second seeds afresh.
TEST(Graines, UneSecondeDixTiragesDifferents) {
  module m("simuler_cascade");
  const essai::graine_de_l_horloge sans_graine;
  std::vector<std::vector<double>> vus;
  std::vector<double> seconde_suivante;
  {
    const essai::horloge_figee horloge(5000u);
    for (int k = 0; k < 10; ++k) {
      vus.push_back(tirages_horloge(m));
      for (int j = 0; j < k; ++j) EXPECT_NE(vus[k], vus[j]) << "calls " << j << " and " << k;
    }
    horloge.fixer(5001u);
    seconde_suivante = tirages_horloge(m);
  }
  EXPECT_EQ(vus[0], tirages_graine(m, "5000"));
  EXPECT_EQ(seconde_suivante, tirages_graine(m, "5001"));
  // An imposed seed reseeds at every call.
  EXPECT_EQ(tirages_graine(m, "5001"), seconde_suivante);
  EXPECT_EQ(tirages_graine(m, "007"), tirages_graine(m, "7"));
  EXPECT_NE(tirages_graine(m, "0"), tirages_graine(m, "4294967295"));
}

// Two zooms within one second draw different new pulses.
TEST(Graines, DeuxZoomsDeLaMemeSeconde) {
  module s("simuler_cascade");
  module z("zoomer_cascade");
  essai_simulation::demande d;
  d.x_max = 1.0;
  d.y_max = 1.0;
  d.r_min = 0.2;
  const std::vector<tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const tableau& t : e) p.push_back(t.get());
  const resultat sim = [&] {
    const essai::graine_imposee g(12u);
    return s.appeler(3, p);
  }();
  ASSERT_FALSE(sim.erreur) << sim.message;
  tableau cadre = hote_local::ligne({0.25, 0.25, 0.5, 0.5});
  tableau dx = hote_local::scalaire(0.025), r = hote_local::scalaire(0.05),
          r_prec = hote_local::scalaire(0.2);
  const std::vector<const mxArray*> entrees{cadre.get(), dx.get(), r.get(), r_prec.get(),
                                            sim.sorties[1].get(), sim.sorties[2].get()};
  const essai::graine_de_l_horloge sans_graine;
  resultat a, b;
  {
    const essai::horloge_figee horloge(77u);
    a = z.appeler(3, entrees);
    b = z.appeler(3, entrees);
  }
  ASSERT_FALSE(a.erreur || b.erreur) << a.message << b.message;
  EXPECT_NE(hote_local::valeurs(a.sorties[1].get()), hote_local::valeurs(b.sorties[1].get()));
  const essai::graine_imposee g(77u);
  const resultat c = z.appeler(3, entrees);
  EXPECT_EQ(hote_local::valeurs(a.sorties[0].get()), hote_local::valeurs(c.sorties[0].get()));
}

// A value that is not a decimal integer from 0 to 4294967295 ends the call, after the
// inputs' own checks, before any output exists.
TEST(Graines, ValeurMalFormeeRefusee) {
  module m("simuler_cascade");
  for (const char* valeur : {"", "-1", "+3", "4294967296", "99999999999999999999", "12a",
                             " 42", "42 ", "0x10", "1e3", "4.0"}) {
    const essai::graine_imposee g(valeur);
    essai_simulation::demande d;
    const std::vector<tableau> e = d.entrees();
    std::vector<const mxArray*> p;
    for (const tableau& t : e) p.push_back(t.get());
    const resultat r = m.appeler(3, p);
    EXPECT_TRUE(r.erreur) << "'" << valeur << "'";
    EXPECT_EQ(r.message, message_graine) << valeur;
    EXPECT_EQ(r.tableaux_liberes, 0u) << valeur;
    EXPECT_EQ(hote_local::tableaux_vivants(), e.size());
    // A refused input keeps its own message.
    tableau nul = hote_local::scalaire(0.0);
    p[0] = nul.get();
    EXPECT_EQ(m.appeler(3, p).message, "x_max doit etre un scalaire strictement positif !");
  }

  // The zoom of a sound simulation, with the same refusal.
  module z("zoomer_cascade");
  essai_simulation::demande d;
  const std::vector<tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const tableau& t : e) p.push_back(t.get());
  const essai::graine_imposee g(3u);
  const resultat sim = m.appeler(3, p);
  ASSERT_FALSE(sim.erreur) << sim.message;
  g.changer("seize");
  tableau cadre = hote_local::ligne({0, 0, 1, 1}), dx = hote_local::scalaire(0.25),
          r = hote_local::scalaire(0.05), r_prec = hote_local::scalaire(0.1);
  const resultat rz = z.appeler(
      3, {cadre.get(), dx.get(), r.get(), r_prec.get(), sim.sorties[1].get(), sim.sorties[2].get()});
  EXPECT_TRUE(rz.erreur);
  EXPECT_EQ(rz.message, message_graine);
  EXPECT_EQ(rz.tableaux_liberes, 0u);
}
