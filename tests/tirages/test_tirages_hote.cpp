// Through our host: a simulation and a zoom of it give the same bytes on the plain path
// (CASCADE_CHEMIN=simple) and on the threaded path at several CASCADE_THREADS values, for
// each law.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hote/environnement_essai.h"
#include "hote/graine_essai.h"
#include "hote_local.h"

using namespace hote_local;

namespace {

using sorties = std::vector<std::vector<double>>;

// fils 0: the plain path; otherwise the threaded path on that many threads. The
// variables are given back as they were when the test ends.
class TiragesHote : public ::testing::Test {
 protected:
  void regler(int fils) const {
    chemin_.poser(fils == 0 ? "simple" : nullptr);
    fils_.poser(fils == 0 ? nullptr : std::to_string(fils).c_str());
  }

 private:
  essai::variable_posee chemin_{"CASCADE_CHEMIN", nullptr}, fils_{"CASCADE_THREADS", nullptr};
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

sorties simuler(const module& m, const cas_loi& c) {
  const essai::graine_imposee g(1717u);
  auto x = scalaire(1.0), y = scalaire(1.0), r = scalaire(0.01), dx = scalaire(0.01);
  auto t = scalaire(c.type_loi), p = ligne(c.parametres), mo = scalaire(c.motif);
  auto a = scalaire(1.0);
  return lire(m.appeler(3, {x.get(), y.get(), r.get(), dx.get(), t.get(), p.get(), mo.get(),
                            a.get()}));
}

sorties zoomer(const module& m, const sorties& simulation) {
  const essai::graine_imposee g(1718u);
  auto c = ligne({0.25, 0.25, 0.5, 0.5}), dx = scalaire(0.005), r = scalaire(0.004);
  auto p = scalaire(0.01);
  auto t = doubles(6, simulation[1].size() / 6, simulation[1]);
  auto l = ligne(simulation[2]);
  return lire(m.appeler(3, {c.get(), dx.get(), r.get(), p.get(), t.get(), l.get()}));
}

// Two simulations in a row, then two zooms of a given simulation, each plug-in freshly
// loaded: the first call of each starts from the zero-initialised state, the second
// from the state the first left (law 1 keeps a Gaussian value from call to call).
struct deux_appels {
  sorties simulation[2], zoom[2];
};

deux_appels appeler_deux_fois(const cas_loi& c, const sorties* a_zoomer) {
  deux_appels d;
  {
    const module m("simuler_cascade");
    for (sorties& s : d.simulation) s = simuler(m, c);
  }
  if (d.simulation[0].empty()) return d;
  const module m("zoomer_cascade");
  for (sorties& z : d.zoom) z = zoomer(m, a_zoomer ? *a_zoomer : d.simulation[0]);
  return d;
}

}  // namespace

TEST_F(TiragesHote, SimulationEtZoomIdentiquesAuCheminSimple) {
  const cas_loi cas[] = {
      {1, {-0.05, 0.1, 1.0}, 2},
      {2, {0.6, 0.0, 1.5}, 3},
      {3, {0.5, 0.0, 1.0}, 1},
  };
  for (const cas_loi& c : cas) {
    const std::string loi = "loi " + std::to_string(static_cast<int>(c.type_loi));
    regler(0);
    const deux_appels simple = appeler_deux_fois(c, nullptr);
    ASSERT_FALSE(simple.simulation[0].empty()) << loi;
    ASSERT_GT(simple.simulation[0][1].size(), 6u * 4992) << loi;  // several blocks of draws
    ASSERT_FALSE(simple.zoom[0].empty()) << loi;
    for (int fils : {1, 2, 3, 7, 16}) {
      regler(fils);
      const deux_appels d = appeler_deux_fois(c, &simple.simulation[0]);
      for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(memes_octets(d.simulation[k], simple.simulation[k])) << loi << ", " << fils << " fils, call " << k;
        EXPECT_TRUE(memes_octets(d.zoom[k], simple.zoom[k])) << loi << ", " << fils << " fils, call " << k;
      }
    }
  }
}
