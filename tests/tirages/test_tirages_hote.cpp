// Through our host: a simulation and a zoom of it give the same bytes on the plain path
// (CASCADE_CHEMIN=simple) and on the threaded path at several CASCADE_THREADS values, for
// each law.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hote/graine_essai.h"
#include "hote_local.h"

using namespace hote_local;

namespace {

using sorties = std::vector<std::vector<double>>;

class TiragesHote : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("CASCADE_CHEMIN");
    unsetenv("CASCADE_THREADS");
    essai::liberer_graine();
  }
  // fils 0: the plain path; otherwise the threaded path on that many threads.
  static void regler(int fils) {
    unsetenv("CASCADE_THREADS");
    unsetenv("CASCADE_CHEMIN");
    if (fils == 0) setenv("CASCADE_CHEMIN", "simple", 1);
    else setenv("CASCADE_THREADS", std::to_string(fils).c_str(), 1);
  }
};

sorties lire(const resultat& r) {
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_FALSE(r.erreur) << r.message;
  EXPECT_TRUE(r.avertissements.empty());
  sorties s;
  if (r.erreur) return s;
  for (const tableau& t : r.sorties) s.push_back(valeurs(t.get()));
  return s;
}

bool memes_octets(const sorties& a, const sorties& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].size() != b[k].size() ||
        std::memcmp(a[k].data(), b[k].data(), a[k].size() * sizeof(double)) != 0)
      return false;
  return true;
}

struct cas_loi {
  double type_loi;
  std::vector<double> parametres;
  double motif;
};

sorties simuler(const cas_loi& c) {
  static module m("simuler_cascade");
  essai::imposer_graine(1717u);
  auto x = scalaire(1.0), y = scalaire(1.0), r = scalaire(0.01), dx = scalaire(0.01);
  auto t = scalaire(c.type_loi), p = ligne(c.parametres), mo = scalaire(c.motif);
  auto a = scalaire(1.0);
  return lire(m.appeler(3, {x.get(), y.get(), r.get(), dx.get(), t.get(), p.get(), mo.get(),
                            a.get()}));
}

sorties zoomer(const sorties& simulation) {
  static module m("zoomer_cascade");
  essai::imposer_graine(1718u);
  auto c = ligne({0.25, 0.25, 0.5, 0.5}), dx = scalaire(0.005), r = scalaire(0.004);
  auto p = scalaire(0.01);
  auto t = doubles(6, simulation[1].size() / 6, simulation[1]);
  auto l = ligne(simulation[2]);
  return lire(m.appeler(3, {c.get(), dx.get(), r.get(), p.get(), t.get(), l.get()}));
}

}  // namespace

// The Gaussian cache survives from call to call and flips with an odd draw count, so
// after one call with a fixed seed two calls in a row come back to the same state: the
// paths are compared on such pairs of calls.
TEST_F(TiragesHote, SimulationEtZoomIdentiquesAuCheminSimple) {
  const cas_loi cas[] = {
      {1, {-0.05, 0.1, 1.0}, 2},
      {2, {0.6, 0.0, 1.5}, 3},
      {3, {0.5, 0.0, 1.0}, 1},
  };
  for (const cas_loi& c : cas) {
    const std::string loi = "loi " + std::to_string(static_cast<int>(c.type_loi));
    regler(0);
    const sorties premiere = simuler(c);
    zoomer(premiere);
    const sorties simulation[2] = {simuler(c), simuler(c)};
    const sorties zoom[2] = {zoomer(premiere), zoomer(premiere)};
    ASSERT_GT(simulation[0][1].size(), 6u * 4992) << loi;  // several blocks of draws
    ASSERT_FALSE(zoom[0].empty()) << loi;
    for (int fils : {1, 2, 3, 7, 16}) {
      regler(fils);
      for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(memes_octets(simuler(c), simulation[k])) << loi << ", " << fils << " fils";
        EXPECT_TRUE(memes_octets(zoomer(premiere), zoom[k])) << loi << ", " << fils << " fils";
      }
    }
  }
}
