// Through the plug-ins: the threaded path gives the plain path's bytes at every thread
// count, for simulations of every motif and law, zooms of composed lists, masks and grey
// conversions; an ignored setting is reported as a warning.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hote/environnement_essai.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"
#include "zoom/essai_zones.h"
#include "modes_essai.h"

using namespace hote_local;

namespace {

using hote_local::pointeurs;

// The environment of one call: CASCADE_CHEMIN and CASCADE_THREADS, nullptr for unset;
// CASCADE_SIMD, nullptr to leave it as the process has it.
struct reglage_env {
  const char* chemin;
  const char* fils;
  const char* simd = nullptr;
};

const reglage_env chemin_simple{"simple", nullptr};
const reglage_env reglages_paralleles[] = {{nullptr, "1"}, {nullptr, "2"}, {"parallele", "3"},
                                           {nullptr, "7"}, {nullptr, "16"}, {nullptr, nullptr}};

std::size_t taille_element(const mxArray* a) {
  switch (mxGetClassID(a)) {
    case mxUINT8_CLASS: return 1;
    case mxINT32_CLASS: return 4;
    default: return 8;
  }
}

// Everything a caller sees of one call.
struct appel_vu {
  bool erreur;
  std::string message, texte;
  std::vector<std::string> avertissements;
  std::vector<std::vector<unsigned char>> octets;
  std::vector<std::pair<std::size_t, std::size_t>> formes;

  bool operator==(const appel_vu& b) const {
    return erreur == b.erreur && message == b.message && texte == b.texte &&
           avertissements == b.avertissements && octets == b.octets && formes == b.formes;
  }
};

appel_vu voir(const resultat& r) {
  EXPECT_FALSE(r.exception_etrangere);
  appel_vu v{r.erreur, r.message, r.texte, r.avertissements, {}, {}};
  for (const tableau& s : r.sorties) {
    if (!s) continue;
    const auto* d = static_cast<const unsigned char*>(mxGetData(s.get()));
    v.octets.emplace_back(d, d + mxGetNumberOfElements(s.get()) * taille_element(s.get()));
    v.formes.emplace_back(mxGetM(s.get()), mxGetN(s.get()));
  }
  return v;
}

// Two calls in a row on a freshly loaded module, under a setting, with the seed given
// both as the clock and as CASCADE_GRAINE. The first call starts from the module's
// zero-initialised state; the second from the state the first left behind (law 1 keeps
// a Gaussian value from call to call), so it shows that the path leaves the generator
// as the plain path does.
struct deux_appels {
  appel_vu premier, second;
  bool operator==(const deux_appels& b) const { return premier == b.premier && second == b.second; }
};

deux_appels appeler_sous(const reglage_env& e, const std::string& plugin, int nlhs,
                         const std::vector<const mxArray*>& entrees, uint32_t graine = 0) {
  const std::vector<std::string> charges = module::charges();
  EXPECT_EQ(std::count(charges.begin(), charges.end(), plugin), 0)
      << plugin << " is loaded already: its state would not be fresh";
  const essai::variable_posee chemin("CASCADE_CHEMIN", e.chemin), fils("CASCADE_THREADS", e.fils);
  std::optional<essai::variable_posee> simd;
  if (e.simd != nullptr) simd.emplace("CASCADE_SIMD", e.simd);
  const essai::graine_imposee g(graine);
  const essai::horloge_figee horloge(graine);
  const module m(plugin);
  appel_vu premier = voir(m.appeler(nlhs, entrees));
  return {std::move(premier), voir(m.appeler(nlhs, entrees))};
}

// The calls under the plain path, then under every threaded setting: the same bytes.
// Returns the plain path's first call.
appel_vu comparer_chemins(const std::string& plugin, int nlhs, const std::vector<const mxArray*>& entrees,
                          uint32_t graine = 0) {
  const deux_appels attendu = appeler_sous(chemin_simple, plugin, nlhs, entrees, graine);
  EXPECT_FALSE(attendu.premier.erreur) << attendu.premier.message;
  for (const reglage_env& e : reglages_paralleles)
    EXPECT_TRUE(appeler_sous(e, plugin, nlhs, entrees, graine) == attendu)
        << plugin << ", CASCADE_THREADS=" << (e.fils ? e.fils : "(absent)");
  return attendu.premier;
}

struct simulation_cas {
  double motif, angle;
  std::vector<double> forme;  // ninth input, column by column
  std::size_t lignes;         // rows of the ninth input (0: a row vector)
};

const simulation_cas simulations[] = {
    {1, 0, {}, 0},
    {1, 1, {}, 0},
    {2, 0, {}, 0},
    {3, 0, {}, 0},
    {4, 0, {}, 0},
    {5, 0, {-0.3, 0.3, 0.2, -0.1, -0.3, -0.2, 0.3, 0.25}, 4},
    {5, 1, {-0.3, 0.3, 0.2, -0.1, -0.3, -0.2, 0.3, 0.25}, 4},
    {6, 0, {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0}, 5},
    {6, 1, {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0}, 5},
    {7, 0, {0.4, 0.2, 0.5}, 0},
    {7, 1, {0.4, 0.2, 0.5}, 0},
    {8, 0, {1.0, 0.3, 0.5, 0.0}, 0},
};

struct loi_cas {
  double type;
  std::vector<double> parametres;
};
const loi_cas lois[] = {{1, {-0.05, 0.1, 1.0}}, {2, {1.2, 0.0, 1.0}}, {3, {0.0, 0.0, 1.0}}};
// Law 4 meets every case besides: two words per pulse on every path.
const loi_cas loi_log_stable{4, {1.5, 0.1, 1.0}};

std::vector<tableau> entrees_simulation(double x_max, double y_max, double r_min, double dx,
                                        const loi_cas& loi, const simulation_cas& s) {
  std::vector<tableau> e;
  e.push_back(scalaire(x_max));
  e.push_back(scalaire(y_max));
  e.push_back(scalaire(r_min));
  e.push_back(scalaire(dx));
  e.push_back(scalaire(loi.type));
  e.push_back(ligne(loi.parametres));
  e.push_back(scalaire(s.motif));
  e.push_back(scalaire(s.angle));
  if (!s.forme.empty())
    e.push_back(s.lignes ? doubles(s.lignes, s.forme.size() / s.lignes, s.forme) : ligne(s.forme));
  return e;
}

TEST(CheminsPlugins, SimulationsDeChaqueMotifEtLoi) {
  // Each case with one of the three laws in turn: every law meets shapers, fixed and
  // turning outlines.
  for (std::size_t k = 0; k < std::size(simulations); ++k) {
    const simulation_cas& s = simulations[k];
    for (const loi_cas* loi : {&lois[k % std::size(lois)], &loi_log_stable}) {
      SCOPED_TRACE("motif " + std::to_string(s.motif) + " angle " + std::to_string(s.angle) +
                   " loi " + std::to_string(loi->type));
      const appel_vu v =
          comparer_chemins("simuler_cascade", 5, pointeurs(entrees_simulation(1.3, 0.9, 0.02, 0.01, *loi, s)), 31);
      ASSERT_FALSE(v.octets.empty());
      EXPECT_GT(v.formes[1].second, 100u);  // enough pulses to reach many tiles
    }
  }
}

TEST(CheminsPlugins, GrillesDUneLigneOuDUneColonneEtGrandesImpulsions) {
  // Pulses up to the whole domain's size cover every tile.
  struct domaine { double x_max, y_max; };
  for (const domaine d : {domaine{2.0, 0.005}, domaine{0.004, 1.5}, domaine{0.4, 0.3}})
    for (const simulation_cas& s : {simulations[1], simulations[3], simulations[8]}) {
      SCOPED_TRACE("domaine " + std::to_string(d.x_max) + " x " + std::to_string(d.y_max) +
                   ", motif " + std::to_string(s.motif));
      comparer_chemins("simuler_cascade", 3,
                       pointeurs(entrees_simulation(d.x_max, d.y_max, 0.05, 0.01, lois[0], s)), 7);
    }
}

// A simulation's draw matrix and zone list, as tableaux for the next call.
struct etat_simulation {
  tableau tirages, liste;
};

etat_simulation etat_de(const appel_vu& v, std::size_t premier) {
  auto copier = [&](std::size_t k) {
    tableau t = doubles(v.formes[k].first, v.formes[k].second);
    if (!v.octets[k].empty()) std::memcpy(mxGetPr(t.get()), v.octets[k].data(), v.octets[k].size());
    return t;
  };
  return {copier(premier), copier(premier + 1)};
}

TEST(CheminsPlugins, ZoomsDeListesComposees) {
  const std::string simuler = "simuler_cascade", composer = "composer_zones", zoomer = "zoomer_cascade";
  // Base: turning splines; regions: profile shapers cut by a circle, then turning polygons.
  const appel_vu base = comparer_chemins(
      simuler, 3, pointeurs(entrees_simulation(3, 3, 0.1, 0.03, lois[0], simulations[8])), 41);
  const appel_vu profils = comparer_chemins(
      simuler, 3, pointeurs(entrees_simulation(3, 3, 0.1, 0.03, lois[2], simulations[11])), 42);
  const appel_vu polygones = comparer_chemins(
      simuler, 3, pointeurs(entrees_simulation(3, 3, 0.1, 0.03, lois[1], simulations[6])), 43);

  const essai::zone_essai cercle = essai::cercle(1.5, 1.5, 0.8, 16);
  std::vector<double> points = cercle.x;
  points.insert(points.end(), cercle.y.begin(), cercle.y.end());
  const tableau contour = doubles(cercle.x.size(), 2, points);
  etat_simulation p = etat_de(profils, 1);
  const appel_vu region = comparer_chemins(composer, 2, {p.tirages.get(), p.liste.get(), contour.get()});

  etat_simulation b = etat_de(base, 1), r = etat_de(region, 0);
  const appel_vu deux = comparer_chemins(
      composer, 2, {b.tirages.get(), b.liste.get(), r.tirages.get(), r.liste.get()});
  const essai::zone_essai petit = essai::cercle(0.8, 2.1, 0.5, 10);
  std::vector<double> points_petit = petit.x;
  points_petit.insert(points_petit.end(), petit.y.begin(), petit.y.end());
  const tableau contour_petit = doubles(petit.x.size(), 2, points_petit);
  etat_simulation q = etat_de(polygones, 1);
  const appel_vu region_polygones =
      comparer_chemins(composer, 2, {q.tirages.get(), q.liste.get(), contour_petit.get()});
  etat_simulation d = etat_de(deux, 0), rq = etat_de(region_polygones, 0);
  const appel_vu trois = comparer_chemins(
      composer, 2, {d.tirages.get(), d.liste.get(), rq.tirages.get(), rq.liste.get()});

  // Two zooms in a row, the frame across the region's edge.
  etat_simulation t = etat_de(trois, 0);
  const tableau cadre = ligne({0.9, 0.7, 1.3, 1.1}), dx = scalaire(0.01), r_min = scalaire(0.03),
                r_prec = scalaire(0.1);
  const appel_vu z1 = comparer_chemins(
      zoomer, 3, {cadre.get(), dx.get(), r_min.get(), r_prec.get(), t.tirages.get(), t.liste.get()}, 44);
  etat_simulation u = etat_de(z1, 1);
  const tableau cadre2 = ligne({0.2, 0.1, 0.7, 0.6}), dx2 = scalaire(0.004), r_min2 = scalaire(0.012);
  EXPECT_GT(z1.formes[1].second, 100u);
  comparer_chemins(zoomer, 3,
                   {cadre2.get(), dx2.get(), r_min2.get(), r_min.get(), u.tirages.get(), u.liste.get()}, 45);
}

// A hand-made list of six zones under the three laws: a shaper region, a zone inside it
// and one inside that (three levels of ancestors), each sticking out of its parent so that
// the ancestors' outlines cut its pulses, a later region over the first one, and
// a region that the frame misses; about twelve thousand old draws, shapers first, some
// outside the frame, some of the missed region. Every zone draws several blocks of
// candidates; then the result is zoomed again.
TEST(CheminsPlugins, ZoomsDeZonesImbriquees) {
  using essai::zone_essai;
  zone_essai base;
  base.type_loi = 1, base.a = -0.05, base.b = 0.1, base.densite = 2.5;
  zone_essai profils = essai::de_motif(essai::cercle(2.4, 1.8, 1.0, 16), 8);
  profils.type_loi = 3, profils.a = 0.4, profils.densite = 4.0;
  zone_essai ellipses = essai::de_motif(essai::cercle(3.0, 1.8, 0.6, 14), 7, 1);
  ellipses.type_loi = 2, ellipses.a = 1.2, ellipses.densite = 6.0;
  zone_essai carres = essai::de_motif(essai::cercle(3.3, 2.1, 0.35, 10), 1, 2);
  carres.angle = 1, carres.type_loi = 1, carres.a = 0.1, carres.b = 0.2, carres.densite = 20.0;
  zone_essai cosinus = essai::de_motif(essai::cercle(1.6, 2.4, 0.6, 12), 3);
  cosinus.type_loi = 2, cosinus.a = 0.7, cosinus.densite = 4.0;
  zone_essai manquee = essai::de_motif(essai::cercle(0.3, 0.3, 0.2, 8), 2);
  manquee.type_loi = 3, manquee.a = 0.9;
  const std::vector<zone_essai> zones = {base, profils, ellipses, carres, cosinus, manquee};

  // Old draws over the parent's domain [0, 4] × [0, 3], the shaper zones' first.
  uint64_t graine = 12345;
  auto uniforme = [&] {
    graine = graine * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(graine >> 11) * 0x1p-53;
  };
  std::vector<essai::tirage> anciens;
  const int zones_des_anciens[] = {1, 4, 0, 2, 3, 5};
  for (const int z : zones_des_anciens)
    for (int k = 0; k < 2000; ++k) {
      essai::tirage t = essai::tir(4.0 * uniforme(), 3.0 * uniforme(), 0.2 + 0.8 * uniforme(),
                                   zones[z].motif, z, 0, 0.5 + uniforme());
      if (zones[z].angle != 0) {
        t.angle = 1;
        t.code_noyau =
            static_cast<int16_t>(cascade::code_noyau_de(essai::motif(zones[z].motif), 1));
        t.theta = 6.0 * uniforme();
      }
      anciens.push_back(t);
    }
  const tableau liste = ligne(essai::liste_de(zones, 4000));
  const tableau tirages = essai::matrice(anciens);

  const tableau cadre = ligne({1.0, 0.5, 2.8, 2.3}), dx = scalaire(0.02), r_min = scalaire(0.02),
                r_prec = scalaire(0.2);
  const appel_vu z1 = comparer_chemins(
      "zoomer_cascade", 3,
      {cadre.get(), dx.get(), r_min.get(), r_prec.get(), tirages.get(), liste.get()}, 46);
  ASSERT_FALSE(z1.erreur);
  const etat_simulation u = etat_de(z1, 1);
  const essai::liste_lue lue(u.liste.get());
  EXPECT_EQ(lue.zones().size(), 5u);  // the missed region is gone
  // Every zone kept several blocks of multipliers' words.
  const std::vector<essai::tirage> sortie = essai::tirages_de(u.tirages.get());
  for (int32_t z = 0; z < 5; ++z)
    EXPECT_GT(std::count_if(sortie.begin(), sortie.end(),
                            [&](const essai::tirage& t) { return t.indice_zone == z; }),
              5000)
        << "zone " << z;

  const tableau cadre2 = ligne({1.2, 0.9, 1.0, 0.8}), dx2 = scalaire(0.008),
                r_min2 = scalaire(0.008);
  comparer_chemins("zoomer_cascade", 3,
                   {cadre2.get(), dx2.get(), r_min2.get(), r_min.get(), u.tirages.get(),
                    u.liste.get()}, 47);
}

TEST(CheminsPlugins, MasqueEtConversionEnGris) {
  // A 400 × 300 image, wide enough for many row and column blocks.
  std::vector<double> image(400 * 300);
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = std::sin(0.001 * static_cast<double>(k * k % 7919));
  const tableau img = doubles(400, 300, image);
  const tableau contour = doubles(6, 2, {20, 380, 300, 150, 10, 20, 15, 40, 290, 200, 120, 15});
  comparer_chemins("masquer_image", 1, {contour.get(), img.get()});

  // Non-numbers at the starts of the range's blocks (four blocks of 30000 values after
  // the first one, whatever the thread count), the extremes just after them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> champ(image);
  for (std::size_t debut : {0, 1, 30001, 60001, 90001}) champ[debut] = nan;
  champ[60002] = -3.0;
  champ[90002] = 4.0;
  const std::string conversion = "convertir_image";
  const tableau c = doubles(400, 300, champ), bas = scalaire(250), haut = scalaire(3);
  comparer_chemins(conversion, 1, {c.get()});
  comparer_chemins(conversion, 1, {c.get(), bas.get(), haut.get()});
  champ[0] = 1.0;  // a number first: the range is seeded with it
  const tableau c1 = doubles(400, 300, champ);
  comparer_chemins(conversion, 1, {c1.get()});

  std::vector<uint8_t> octets(400 * 300);
  for (std::size_t k = 0; k < octets.size(); ++k) octets[k] = static_cast<uint8_t>(37 + (k * 7919) % 151);
  const tableau gris = hote_local::octets(400, 300, octets), cadre = ligne({3, 5, 290, 380});
  comparer_chemins(conversion, 2, {c.get(), gris.get(), cadre.get()});
}

TEST(CheminsPlugins, ReglageIgnoreAvecUnAvertissement) {
  const std::string m = "convertir_image";
  const tableau champ = ligne({2, 4, 3});
  const appel_vu attendu = appeler_sous(chemin_simple, m, 1, {champ.get()}).premier;
  EXPECT_TRUE(attendu.avertissements.empty());
  const std::string plafond =
      "CASCADE_THREADS trop grand : ramene au plafond de " + std::to_string(cascade::plafond_fils()) + " fils !";
  const std::string fils_ignore = "CASCADE_THREADS doit etre un entier strictement positif : valeur ignoree !";
  const std::string chemin_ignore = "CASCADE_CHEMIN doit valoir simple ou parallele : valeur ignoree !";
  const std::string simd_ignore = "CASCADE_SIMD doit valoir base ou processeur : valeur ignoree !";
  struct cas {
    reglage_env e;
    std::vector<std::string> avertissements;
  };
  const cas table[] = {
      {{nullptr, "0"}, {fils_ignore}},
      {{nullptr, "huit"}, {fils_ignore}},
      {{"vite", "4"}, {chemin_ignore}},
      {{nullptr, "100000"}, {plafond}},
      {{nullptr, "2147483647"}, {plafond}},
      {{nullptr, "4", "avx"}, {simd_ignore}},
      {{nullptr, "4", ""}, {simd_ignore}},
      {{"vite", "99999999999", "Base"}, {plafond, chemin_ignore, simd_ignore}},
      {{nullptr, "3", "base"}, {}},
      {{nullptr, "3", "processeur"}, {}},
  };
  for (const cas& c : table) {
    SCOPED_TRACE(std::string(c.e.fils) + (c.e.simd ? std::string(" / ") + c.e.simd : ""));
    appel_vu v = appeler_sous(c.e, m, 1, {champ.get()}).premier;
    EXPECT_EQ(v.avertissements, c.avertissements);
    v.avertissements.clear();
    EXPECT_TRUE(v == attendu);
  }
  // A refused call reports its refusal, not the setting.
  const tableau trop = ligne({1, 2, 3, 4, 5});
  const appel_vu refus = appeler_sous({nullptr, "0"}, m, 2, {champ.get(), champ.get(), trop.get()}).premier;
  EXPECT_TRUE(refus.erreur);
  EXPECT_TRUE(refus.avertissements.empty());
}

// The simulation that once started as many threads as asked, until the host died.
std::vector<tableau> simulation_fine() {
  return entrees_simulation(1, 1, 1.0 / 256, 1.0 / 512, lois[0], simulations[2]);
}

TEST(CheminsPlugins, FilsAuDelaDuPlafondCommeUnSeul) {
  const std::vector<tableau> e = simulation_fine();
  const deux_appels un = appeler_sous({nullptr, "1"}, "simuler_cascade", 3, pointeurs(e), 5);
  ASSERT_FALSE(un.premier.erreur) << un.premier.message;
  EXPECT_TRUE(un.premier.avertissements.empty());
  for (const char* fils : {"100000", "2147483647"}) {
    SCOPED_TRACE(fils);
    deux_appels v = appeler_sous({nullptr, fils}, "simuler_cascade", 3, pointeurs(e), 5);
    for (appel_vu* a : {&v.premier, &v.second}) {
      EXPECT_EQ(a->avertissements.size(), 1u);
      a->avertissements.clear();
    }
    EXPECT_TRUE(v == un);
  }
}

// Every form the processor offers against the base forms, in one process on the same
// inputs: simulations of every motif under each law, pulses larger than the grid, and a
// zoom.
TEST(CheminsPlugins, FormesVectoriellesCommeLesFormesDeBase) {
  if (cascade::jeu_du_processeur() == cascade::jeu_instructions::base)
    GTEST_SKIP() << "ce processeur n'a que les formes de base : rien a comparer ici";
  const reglage_env base{nullptr, nullptr, "base"}, processeur{nullptr, nullptr, "processeur"};
  for (std::size_t k = 0; k < 3 * std::size(simulations); ++k) {
    const simulation_cas& s = simulations[k % std::size(simulations)];
    const loi_cas& loi = lois[k % std::size(lois)];
    SCOPED_TRACE("motif " + std::to_string(s.motif) + " angle " + std::to_string(s.angle) +
                 " loi " + std::to_string(loi.type));
    const std::vector<tableau> e = entrees_simulation(1.3, 0.9, 0.02, 0.01, loi, s);
    const deux_appels attendu = appeler_sous(base, "simuler_cascade", 5, pointeurs(e), 31);
    ASSERT_FALSE(attendu.premier.erreur) << attendu.premier.message;
    EXPECT_TRUE(appeler_sous(processeur, "simuler_cascade", 5, pointeurs(e), 31) == attendu);
  }
  const std::vector<tableau> grande = entrees_simulation(0.4, 0.3, 0.05, 0.01, lois[0], simulations[2]);
  EXPECT_TRUE(appeler_sous(processeur, "simuler_cascade", 3, pointeurs(grande), 7) ==
              appeler_sous(base, "simuler_cascade", 3, pointeurs(grande), 7));

  const deux_appels ellipses = appeler_sous(
      base, "simuler_cascade", 3,
      pointeurs(entrees_simulation(2, 2, 0.1, 0.02, lois[0], simulations[10])), 8);
  etat_simulation t = etat_de(ellipses.premier, 1);
  const tableau cadre = ligne({0.5, 0.4, 1.0, 0.9}), dx = scalaire(0.005), r_min = scalaire(0.02),
                r_prec = scalaire(0.1);
  const std::vector<const mxArray*> z = {cadre.get(), dx.get(), r_min.get(), r_prec.get(),
                                         t.tirages.get(), t.liste.get()};
  const deux_appels zoom = appeler_sous(base, "zoomer_cascade", 3, z, 9);
  ASSERT_FALSE(zoom.premier.erreur) << zoom.premier.message;
  EXPECT_TRUE(appeler_sous(processeur, "zoomer_cascade", 3, z, 9) == zoom);
}

// In the child of a death test: at most three more tasks for this user (root escapes the
// limit, so the child first takes an ordinary user's identity), then the simulation at the
// ceiling's count against one thread; reports on stderr whether the bytes agree.
[[noreturn]] void simuler_sous_limite_de_fils() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
  const rlimit limite{4, 4};
  if (setrlimit(RLIMIT_NPROC, &limite) != 0) std::_Exit(3);
  const std::vector<tableau> e = simulation_fine();
  const deux_appels un = appeler_sous({nullptr, "1"}, "simuler_cascade", 3, pointeurs(e), 5);
  deux_appels v = appeler_sous({nullptr, "100000"}, "simuler_cascade", 3, pointeurs(e), 5);
  const std::size_t avertissements = v.premier.avertissements.size();
  v.premier.avertissements.clear();
  v.second.avertissements.clear();
  std::fprintf(stderr, "erreur=%d avertissements=%zu memes_octets=%d\n", un.premier.erreur ? 1 : 0,
               avertissements, v == un ? 1 : 0);
  std::_Exit(0);
}

TEST(CheminsPluginsDeathTest, FilsRefusesSousUneLimiteDeTaches) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(simuler_sous_limite_de_fils(), ::testing::ExitedWithCode(0),
              "erreur=0 avertissements=1 memes_octets=1");
}

}  // namespace
