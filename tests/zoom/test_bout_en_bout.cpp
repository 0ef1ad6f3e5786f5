// Simulate, cut, insert into another simulation, zoom twice.
#include <gtest/gtest.h>

#include <cmath>

#include "hote/graine_essai.h"
#include "hote_local.h"
#include "zoom/champ_recalcule.h"
#include "zoom/essai_zones.h"

using namespace hote_local;
using essai::liste_lue;
using essai::tirage;

namespace {

struct simulation {
  std::vector<tirage> tirages;
  std::vector<double> liste;
  std::vector<double> Qr;
};

simulation de(const resultat& r, std::size_t tirages = 1, std::size_t liste = 2) {
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_FALSE(r.erreur) << r.message;
  simulation s;
  if (r.erreur) return s;
  s.tirages = essai::tirages_de(r.sorties[tirages].get());
  s.liste = valeurs(r.sorties[liste].get());
  if (tirages == 1) s.Qr = valeurs(r.sorties[0].get());
  return s;
}

simulation simuler(uint32_t graine, double type_loi, std::vector<double> loi, double motif,
                   double angle, std::vector<double> forme) {
  static module m("simuler_cascade");
  essai::imposer_graine(graine);
  auto x = scalaire(4), y = scalaire(4), r = scalaire(0.2), dx = scalaire(0.05);
  auto t = scalaire(type_loi), p = ligne(loi), mo = scalaire(motif), a = scalaire(angle);
  auto f = ligne(forme);
  return de(m.appeler(3, {x.get(), y.get(), r.get(), dx.get(), t.get(), p.get(), mo.get(),
                          a.get(), f.get()}));
}

simulation composer(const std::vector<const mxArray*>& entrees) {
  static module m("composer_zones");
  return de(m.appeler(2, entrees), 0, 1);
}

simulation zoomer(const simulation& s, std::vector<double> cadre, double dx, double r_min,
                  double r_prec, uint32_t graine, std::size_t* nouveaux = nullptr) {
  static module m("zoomer_cascade");
  essai::imposer_graine(graine);
  auto c = ligne(cadre), d = scalaire(dx), r = scalaire(r_min), p = scalaire(r_prec);
  auto t = essai::matrice(s.tirages);
  auto l = ligne(s.liste);
  const resultat res = m.appeler(3, {c.get(), d.get(), r.get(), p.get(), t.get(), l.get()});
  simulation z = de(res);
  std::size_t n = 0;
  for (const tirage& k : z.tirages)
    if (k.r < r_prec) ++n;
  EXPECT_EQ(res.texte, "nombre de points tires : " + std::to_string(n) + "\n");
  if (nouveaux) *nouveaux = n;
  return z;
}

void verifier(const simulation& s) {
  ASSERT_FALSE(s.liste.empty());
  EXPECT_EQ(cascade::verifier_liste_zones(s.liste.data(), s.liste.size()), nullptr);
  const liste_lue lue(s.liste);
  essai::verifier_coherence(s.tirages, lue);
}

}  // namespace

TEST(BoutEnBout, SimulerDecouperInsererZoomerDeuxFois) {
  // Base: turned ellipses, law 2. Region: profile shapers, law 3.
  const simulation a = simuler(11, 2, {1.0, 0.0, 1.0}, 7, 1, {0.4, 0.1, 0.3});
  const simulation b = simuler(12, 3, {0.6, 0.0, 1.5}, 8, 0, {1.0, 0.5, 0.0});
  ASSERT_FALSE(a.tirages.empty());
  ASSERT_FALSE(b.tirages.empty());

  const essai::zone_essai cercle = essai::cercle(2.0, 2.0, 1.0, 16);
  std::vector<double> points = cercle.x;
  points.insert(points.end(), cercle.y.begin(), cercle.y.end());
  auto contour = doubles(cercle.x.size(), 2, points);
  auto tb = essai::matrice(b.tirages);
  auto lb = ligne(b.liste);
  const simulation cb = composer({tb.get(), lb.get(), contour.get()});
  verifier(cb);
  ASSERT_FALSE(cb.tirages.empty());
  for (const tirage& t : cb.tirages) EXPECT_LT(std::hypot(t.x - 2.0, t.y - 2.0), 1.05);

  auto ta = essai::matrice(a.tirages);
  auto la = ligne(a.liste);
  auto tcb = essai::matrice(cb.tirages);
  auto lcb = ligne(cb.liste);
  const simulation r = composer({ta.get(), la.get(), tcb.get(), lcb.get()});
  verifier(r);
  {
    const liste_lue lue(r.liste);
    ASSERT_EQ(lue.zones().size(), 2u);
    EXPECT_EQ(lue.zones()[0].n_points, 0);
    EXPECT_EQ(lue.zones()[1].motif, 8);
    EXPECT_EQ(lue.n_shapers, static_cast<int32_t>(cb.tirages.size()));
  }

  // The frame straddles the region's edge: both motifs get new pulses.
  std::size_t nouveaux = 0;
  const simulation z1 = zoomer(r, {1.5, 1.0, 2.0, 2.0}, 0.04, 0.1, 0.2, 13, &nouveaux);
  verifier(z1);
  EXPECT_GT(nouveaux, 0u);
  const simulation z2 = zoomer(z1, {0.2, 0.4, 1.0, 1.0}, 0.02, 0.05, 0.1, 14, &nouveaux);
  verifier(z2);
  EXPECT_GT(nouveaux, 0u);
  {
    const liste_lue lue(z2.liste);
    bool motifs[9] = {};
    for (const tirage& t : z2.tirages) motifs[t.motif] = true;
    EXPECT_TRUE(motifs[7] && motifs[8]);
  }

  // Without new sizes the zoom only moves the old draws: its field is theirs.
  const simulation z3 = zoomer(z1, {0.2, 0.4, 1.0, 1.0}, 0.02, 0.1, 0.1, 15, &nouveaux);
  verifier(z3);
  EXPECT_EQ(nouveaux, 0u);
  EXPECT_FALSE(z3.tirages.empty());
  EXPECT_EQ(essai::champ_recalcule(z3.tirages, z3.liste, 51, 51, 0.02), z3.Qr);
  EXPECT_EQ(essai::champ_recalcule(z1.tirages, z1.liste, 51, 51, 0.02, 0.2, 0.4), z3.Qr);
}

TEST(BoutEnBout, ZoomDeToutLeDomaineSansNouvellesTaillesRendLaSimulation) {
  // Law 2 leaves the simulated field undivided: the zoom gives it back bit for bit.
  const simulation a = simuler(21, 2, {1.5, 0.0, 1.0}, 2, 0, {});
  const simulation z = zoomer(a, {0, 0, 4, 4}, 0.05, 0.2, 0.2, 22);
  ASSERT_EQ(z.tirages.size(), a.tirages.size());
  EXPECT_EQ(std::memcmp(z.tirages.data(), a.tirages.data(), 48 * a.tirages.size()), 0);
  EXPECT_EQ(z.Qr, a.Qr);
  EXPECT_EQ(z.liste, a.liste);
}

TEST(BoutEnBout, UneSimulationAcceptantMuNonNombreSeZoomeEtSeDecoupe) {
  // Law 1 refuses only a negative sigma2: whatever mu the simulation took, its lists
  // must be accepted by the zoom and the composition.
  const double nan = std::nan("");
  const simulation a = simuler(31, 1, {nan, 0.1, 1.0}, 2, 0, {});
  ASSERT_FALSE(a.tirages.empty());
  const simulation z = zoomer(a, {1.0, 1.0, 1.0, 1.0}, 0.05, 0.1, 0.2, 32);
  verifier(z);
  const essai::zone_essai cercle = essai::cercle(2.0, 2.0, 1.0, 16);
  std::vector<double> points = cercle.x;
  points.insert(points.end(), cercle.y.begin(), cercle.y.end());
  auto contour = doubles(cercle.x.size(), 2, points);
  auto ta = essai::matrice(a.tirages);
  auto la = ligne(a.liste);
  const simulation c = composer({ta.get(), la.get(), contour.get()});
  verifier(c);
}
