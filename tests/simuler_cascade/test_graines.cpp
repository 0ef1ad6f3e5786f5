// Seeds of the simulation and the zoom: the clock, read once per second, and the seed
// imposed through CASCADE_GRAINE, which fixes the whole draw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

// The bytes of every output of a call.
std::vector<std::string> octets(const resultat& r) {
  std::vector<std::string> o;
  for (const tableau& s : r.sorties)
    o.emplace_back(static_cast<const char*>(mxGetData(s.get())),
                   mxGetM(s.get()) * mxGetN(s.get()) * sizeof(double));
  return o;
}

// A law 1 simulation of 1.5 x 1 with pulses from 0.1: 133 pulses for the seed 2024, so
// that it leaves a Gaussian value waiting when it starts without one, and the reverse.
essai_simulation::demande loi_normale() {
  essai_simulation::demande d;
  d.type_loi = 1;
  d.parametres = {0.0, 0.1, 1.0};
  return d;
}

// The inputs of a zoom of the frame [0.25, 0.75]^2 at dx 0.025, from 0.2 down to 0.05.
struct cadre_zoom {
  tableau cadre = hote_local::ligne({0.25, 0.25, 0.5, 0.5});
  tableau dx = hote_local::scalaire(0.025), r = hote_local::scalaire(0.05),
          r_prec = hote_local::scalaire(0.2);
  std::vector<const mxArray*> entrees(const resultat& sim) const {
    return {cadre.get(), dx.get(), r.get(), r_prec.get(), sim.sorties[1].get(), sim.sorties[2].get()};
  }
};

hote_local::resultat appeler_horloge(const module& m, const essai_simulation::demande& d,
                                     uint32_t secondes) {
  const essai::graine_de_l_horloge sans_graine;
  const essai::horloge_figee horloge(secondes);
  const std::vector<tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const tableau& t : e) p.push_back(t.get());
  return m.appeler(3, p);
}

}  // namespace

// A seeded law 1 call gives the same bytes again right after itself (it drew an odd
// number of Gaussian values) and after unrelated law 1 calls, clock-seeded or seeded.
TEST(Graines, UneGraineImposeeFixeToutLeTirage) {
  module m("simuler_cascade");
  const essai_simulation::demande d = loi_normale();
  const resultat a = essai_simulation::appeler(m, d, 3, 2024u);
  ASSERT_FALSE(a.erreur) << a.message;
  ASSERT_EQ(mxGetN(a.sorties[1].get()) % 2, 1u) << "the case needs an odd number of pulses";
  const resultat b = essai_simulation::appeler(m, d, 3, 2024u);
  EXPECT_EQ(octets(b), octets(a));

  essai_simulation::demande autre = loi_normale();
  autre.x_max = 0.5;
  autre.motif = 7;
  autre.forme = hote_local::ligne({0.5, 0.2, 0.3});
  const resultat horloge = appeler_horloge(m, autre, 9000u);
  const resultat semee = essai_simulation::appeler(m, autre, 3, 43u);
  ASSERT_FALSE(horloge.erreur || semee.erreur) << horloge.message << semee.message;
  const resultat c = essai_simulation::appeler(m, d, 3, 2024u);
  EXPECT_EQ(octets(c), octets(a));

  // The zoom likewise: 79 new pulses for the seed 31.
  module z("zoomer_cascade");
  essai_simulation::demande base = loi_normale();
  base.x_max = 1.0;
  base.r_min = 0.2;
  const resultat sim = essai_simulation::appeler(m, base, 3, 12u);
  ASSERT_FALSE(sim.erreur) << sim.message;
  const cadre_zoom zoom;
  const std::vector<const mxArray*> entrees = zoom.entrees(sim);
  resultat za, zb, zh, zc;
  {
    const essai::graine_imposee g(31u);
    za = z.appeler(3, entrees);
    zb = z.appeler(3, entrees);
  }
  ASSERT_FALSE(za.erreur || zb.erreur) << za.message << zb.message;
  ASSERT_EQ(za.texte, "nombre de points tires : 79\n");
  EXPECT_EQ(octets(zb), octets(za));
  {
    const essai::graine_de_l_horloge sans_graine;
    const essai::horloge_figee horloge(9001u);
    zh = z.appeler(3, entrees);
  }
  ASSERT_FALSE(zh.erreur) << zh.message;
  {
    const essai::graine_imposee g(31u);
    zc = z.appeler(3, entrees);
  }
  EXPECT_EQ(octets(zc), octets(za));
}

// A clock-seeded call keeps the Gaussian value that the previous law 1 call left: its
// multipliers are those of the same call seeded with that second, one place later.
TEST(Graines, LHorlogeGardeLaValeurGaussienne) {
  module m("simuler_cascade");
  const essai_simulation::demande d = loi_normale();
  const resultat avant = essai_simulation::appeler(m, d, 3, 2024u);  // leaves a value waiting
  ASSERT_FALSE(avant.erreur) << avant.message;
  const resultat horloge = appeler_horloge(m, d, 6000u);
  const resultat semee = essai_simulation::appeler(m, d, 3, 6000u);
  ASSERT_FALSE(horloge.erreur || semee.erreur) << horloge.message << semee.message;
  const std::vector<cascade::tirage> h = essai_simulation::tirages_de(horloge.sorties[1].get());
  const std::vector<cascade::tirage> s = essai_simulation::tirages_de(semee.sorties[1].get());
  ASSERT_EQ(h.size(), s.size());
  ASSERT_GT(h.size(), 1u);
  for (std::size_t k = 0; k < h.size(); ++k) {
    cascade::tirage sans_w = h[k];
    sans_w.W = s[k].W;
    EXPECT_EQ(std::memcmp(&sans_w, &s[k], sizeof sans_w), 0) << "draw " << k;
    if (k > 0) {
      EXPECT_EQ(h[k].W, s[k - 1].W) << "draw " << k;
    }
  }
  EXPECT_NE(h[0].W, s[0].W);
}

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
  const cadre_zoom zoom;
  const std::vector<const mxArray*> entrees = zoom.entrees(sim);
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

// Two plug-ins loaded at once keep apart everything a call leaves behind: the generator,
// its Gaussian value and its last seed. A simulation's clock calls within one second go
// on from each other, whatever the zoom drew in between, clock-seeded with the same
// second (a shared generator would go on from the zoom's words) or seeded (a shared seed
// memory would reseed the simulation): they give the bytes of the same calls in a
// simulation module alone. And the settings one call reads reach no other call.
TEST(Graines, DeuxPluginsNePartagentRien) {
  const essai_simulation::demande d = loi_normale();
  essai_simulation::demande base = loi_normale();
  base.x_max = 1.0;
  base.r_min = 0.2;
  // The simulations of the check: a seeded one (the zoom's input), then two rounds of two
  // clock calls within a second, the zoom's calls (if any) between the two of a round.
  const auto suite = [&](const module& s, const std::function<void(int)>& entre_deux) {
    std::vector<std::vector<std::string>> vus;
    const resultat sim = essai_simulation::appeler(s, base, 3, 12u);
    EXPECT_FALSE(sim.erreur) << sim.message;
    vus.push_back(octets(sim));
    for (int tour = 0; tour < 2; ++tour) {
      vus.push_back(octets(appeler_horloge(s, d, 4000u + 2 * tour)));
      entre_deux(tour);
      vus.push_back(octets(appeler_horloge(s, d, 4000u + 2 * tour)));
    }
    return vus;
  };
  std::vector<std::vector<std::string>> seul;
  {
    const module s("simuler_cascade");
    seul = suite(s, [](int) {});
  }
  ASSERT_NE(seul[1], seul[2]);

  const module s("simuler_cascade");
  const module z("zoomer_cascade");
  const cadre_zoom zoom;
  resultat sim;
  const auto zoomer = [&](int tour) {
    if (tour == 0) {
      sim = essai_simulation::appeler(s, base, 3, 12u);  // a copy of the simulation's input
      ASSERT_FALSE(sim.erreur) << sim.message;
    }
    const std::vector<const mxArray*> entrees = zoom.entrees(sim);
    resultat r;
    if (tour == 0) {
      const essai::graine_de_l_horloge sans_graine;
      const essai::horloge_figee horloge(4000u);
      r = z.appeler(3, entrees);
    } else {
      const essai::graine_imposee g(31u);
      r = z.appeler(3, entrees);
    }
    EXPECT_FALSE(r.erreur) << r.message;
  };
  // The zoom's input is made by s itself between the first two clock calls: draw that
  // seeded call in the reference too.
  std::vector<std::vector<std::string>> reference;
  {
    const module seul_aussi("simuler_cascade");
    reference = suite(seul_aussi, [&](int tour) {
      if (tour == 0) essai_simulation::appeler(seul_aussi, base, 3, 12u);
    });
  }
  EXPECT_EQ(suite(s, zoomer), reference);

  // A warning about the settings belongs to the call that read them.
  {
    const essai::variable_posee simd("CASCADE_SIMD", "rapide");
    const essai::graine_imposee g(31u);
    const resultat r = z.appeler(3, zoom.entrees(sim));
    ASSERT_EQ(r.avertissements.size(), 1u);
  }
  const resultat apres = essai_simulation::appeler(s, d, 3, 5u);
  ASSERT_FALSE(apres.erreur) << apres.message;
  EXPECT_TRUE(apres.avertissements.empty());
}
