// Memory exhaustion: a request that passes the 32-bit limits but cannot fit in what the
// process may still obtain ends with the plug-in's memory message before the host is
// asked for any output, and a small request still succeeds under the same limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "hote/environnement_essai.h"
#include "hote/memoire.h"
#include "hote_local.h"

using namespace hote_local;
namespace fs = std::filesystem;

namespace {

using hote_local::pointeurs;

constexpr std::uint64_t sature = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t marge = 200ull << 20;

std::uint64_t vm_size() {
  std::ifstream f("/proc/self/status");
  std::string cle;
  while (f >> cle) {
    if (cle == "VmSize:") {
      std::uint64_t ko = 0;
      f >> ko;
      return ko * 1024;
    }
  }
  return 0;
}

// In the child of a death test: limits the address space to what it uses now plus marge,
// makes the call and reports on stderr what it gave, then ends the child.
[[noreturn]] void appeler_sous_limite(const module& m, int nlhs, const std::vector<const mxArray*>& entrees) {
  rlimit limite{};
  limite.rlim_cur = limite.rlim_max = vm_size() + marge;
  if (setrlimit(RLIMIT_AS, &limite) != 0) std::_Exit(2);
  const int disponible_borne = cascade::memoire_disponible() <= marge ? 1 : 0;
  const std::size_t avant = tableaux_vivants();
  resultat r = m.appeler(nlhs, entrees);
  const std::size_t sorties = r.sorties.size();
  r.sorties.clear();
  std::fprintf(stderr, "disponible_borne=%d message=[%s] sorties=%zu restants=%zu\n", disponible_borne,
               r.message.c_str(), sorties, tableaux_vivants() - avant);
  std::_Exit(0);
}

const char* const refus = "disponible_borne=1 message=\\[Memoire insuffisante !\\] sorties=0 restants=0";
std::string reussite(int sorties) {
  return "disponible_borne=1 message=\\[\\] sorties=" + std::to_string(sorties) + " restants=0";
}

struct cas_limite {
  const char* nom;
  const char* plugin;
  int nlhs;
  std::vector<tableau> entrees;
  std::string attendu;
};

std::vector<tableau> simulation(double r_min, double dx, double densite, int motif = 2) {
  std::vector<tableau> e;
  for (double v : {1.0, 1.0, r_min, dx, 3.0}) e.push_back(scalaire(v));
  e.push_back(ligne({0.5, 0.0, densite}));
  e.push_back(scalaire(motif));
  e.push_back(scalaire(0));
  return e;
}

}  // namespace

TEST(Memoire, BesoinSatureSansBoucler) {
  struct cas {
    cascade::besoin_memoire besoin;
    std::uint64_t attendu;
  };
  const cas table[] = {
      {cascade::besoin_memoire().ajouter(30000, 30000, 8).ajouter(48), 7200000048ull},
      {cascade::besoin_memoire().ajouter(sature - 1).ajouter(2), sature},
      {cascade::besoin_memoire().ajouter(1ull << 40, 1ull << 30, 8), sature},
      {cascade::besoin_memoire().ajouter(sature, 0), 0},
  };
  for (const cas& c : table) EXPECT_EQ(c.besoin.octets, c.attendu);
  EXPECT_TRUE(cascade::memoire_suffisante(0));
  EXPECT_FALSE(cascade::memoire_suffisante(sature));  // more than any machine has
}

TEST(MemoireDeathTest, SousUneLimiteDEspaceDAdresses) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const essai::horloge_figee horloge(1234);
  // A small simulation whose pair the zoom refines.
  module simuler("simuler_cascade");
  const std::vector<tableau> petite = simulation(0.1, 0.05, 1.0);
  resultat s = simuler.appeler(3, pointeurs(petite));
  ASSERT_FALSE(s.erreur) << s.message;

  const double pas_grand = 1.0 / 29999.0;  // 30000 × 30000 nodes: a 7.2 GB field
  std::vector<cas_limite> table;
  table.push_back({"grille de 30000 x 30000", "simuler_cascade", 3, simulation(0.1, pas_grand, 1.0), refus});
  std::vector<tableau> spline = simulation(0.1, 0.01, 1.0, 6);
  spline.push_back(doubles(4, 2, {-0.25, 0.25, 0.25, -0.25, -0.25, -0.25, 0.25, 0.25}));
  table.push_back({"petite simulation", "simuler_cascade", 5, std::move(spline), reussite(5)});
  // Windows of that grid: the whole one is refused, a small one fits.
  auto fenetre = [&](std::vector<double> f) {
    std::vector<tableau> e;
    e.push_back(ligne(f));
    e.push_back(scalaire(5));
    for (tableau& t : simulation(0.1, pas_grand, 1.0)) e.push_back(std::move(t));
    return e;
  };
  table.push_back({"fenetre de 30000 x 30000", "simuler_fenetre", 3, fenetre({1, 1, 30000, 30000}), refus});
  table.push_back({"fenetre de 40 x 30 dans 30000 x 30000", "simuler_fenetre", 5,
                   fenetre({14001, 7001, 40, 30}), reussite(5)});
  auto zoom = [&](double dx, double r_min) {
    std::vector<tableau> e;
    e.push_back(ligne({0.0, 0.0, 1.0, 1.0}));
    e.push_back(scalaire(dx));
    e.push_back(scalaire(r_min));
    e.push_back(scalaire(0.1));
    e.push_back(copie(s.sorties[1].get()));
    e.push_back(copie(s.sorties[2].get()));
    return e;
  };
  table.push_back({"zoom sur 30000 x 30000 noeuds", "zoomer_cascade", 3, zoom(pas_grand, 0.05), refus});
  table.push_back({"petit zoom", "zoomer_cascade", 3, zoom(0.01, 0.05), reussite(3)});
  auto trace = [](double k) {
    std::vector<tableau> e;
    e.push_back(doubles(5, 2, {1, 0, -1, 0, 1, 0, 1, 0, -1, 0}));
    e.push_back(scalaire(k));
    return e;
  };
  table.push_back({"courbe de 400 millions de lignes", "tracer_spline", 1, trace(1e8), refus});
  table.push_back({"petite courbe", "tracer_spline", 1, trace(16), reussite(1)});

  for (cas_limite& c : table) {
    module m(c.plugin);
    const std::vector<const mxArray*> entrees = pointeurs(c.entrees);
    EXPECT_EXIT(appeler_sous_limite(m, c.nlhs, entrees), ::testing::ExitedWithCode(0), c.attendu) << c.nom;
  }
}

TEST(MemoireDeathTest, DepilementTropGrandPourLaMemoire) {
  // A stack whose top entry claims a 30000 × 30000 field, in a sparse file that holds it.
  GTEST_FLAG_SET(death_test_style, "fast");
  char modele[] = "/tmp/pile_memoire_XXXXXX";
  ASSERT_NE(mkdtemp(modele), nullptr);
  const fs::path ancien = fs::current_path();
  fs::current_path(modele);
  const int32_t R = 30000, C = 30000, S = R * C + 6;
  fs::resize_file([] { std::ofstream("pile.dat"); return fs::path("pile.dat"); }(),
                  8ull * static_cast<std::uint64_t>(S));
  module m("pile_etats");
  auto table = entiers32(5, 1, {S, R, C, 0, 0});
  EXPECT_EXIT(appeler_sous_limite(m, 10, {table.get()}), ::testing::ExitedWithCode(0), refus);
  fs::current_path(ancien);
  fs::remove_all(modele);
}
