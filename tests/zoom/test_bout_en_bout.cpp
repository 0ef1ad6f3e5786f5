// Simulate, cut, insert into another simulation, zoom twice.
#include <gtest/gtest.h>

#include <cmath>

#include "hote/graine_essai.h"
#include "hote_local.h"
#include "oracle/champ_oracle.h"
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
  const module m("simuler_cascade");  // each call on a freshly loaded module
  const essai::graine_imposee g(graine);
  auto x = scalaire(4), y = scalaire(4), r = scalaire(0.2), dx = scalaire(0.05);
  auto t = scalaire(type_loi), p = ligne(loi), mo = scalaire(motif), a = scalaire(angle);
  auto f = ligne(forme);
  return de(m.appeler(3, {x.get(), y.get(), r.get(), dx.get(), t.get(), p.get(), mo.get(),
                          a.get(), f.get()}));
}

simulation composer(const std::vector<const mxArray*>& entrees) {
  const module m("composer_zones");
  return de(m.appeler(2, entrees), 0, 1);
}

simulation zoomer(const simulation& s, std::vector<double> cadre, double dx, double r_min,
                  double r_prec, uint32_t graine, std::size_t* nouveaux = nullptr) {
  const module m("zoomer_cascade");
  const essai::graine_imposee g(graine);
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
    EXPECT_EQ(lue.zones()[1].motif, cascade::motif_impulsion::shaper_quelconque);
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
  EXPECT_EQ(oracle::champ(z3.tirages, oracle::formes_de_liste(z3.liste), 51, 51, 0.02), z3.Qr);
  EXPECT_EQ(oracle::champ(oracle::decales(z1.tirages, 0.2, 0.4), oracle::formes_de_liste(z1.liste),
                          51, 51, 0.02),
            z3.Qr);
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

TEST(BoutEnBout, UneSimulationAcceptantUnMuExtremeSeZoomeEtSeDecoupe) {
  // Law 1 takes any finite mu: whatever mu the simulation took, even one whose
  // multipliers overflow to infinity, its lists must be accepted by the zoom and the
  // composition.
  const simulation a = simuler(31, 1, {1e300, 0.1, 1.0}, 2, 0, {});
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

// A zoom refines without disturbing: at the nodes it shares with the simulation it
// refines (frame on the parent grid, dx halved), each value is the parent's times the
// multipliers of the new pulses (sizes below the parent's r_min) covering the node, times
// the parent's normalisation r_min^L, which the zoom does not apply. Nodes within 1e-9 of
// any pulse's edge, where the two grids' rounding may disagree, are left out.
TEST(BoutEnBout, ZoomMultiplieLeParentParLesNouvellesImpulsions) {
  struct cas_invariant {
    const char* nom;
    double type_loi;
    std::vector<double> loi;
    double motif, angle;
    std::vector<double> forme;
    double L;  // the parent's normalisation exponent
  };
  const cas_invariant table[] = {
      {"carre fixe, loi 2", 2, {1.5, 0.0, 1.0}, 1, 0, {}, 0.0},
      {"carre tourne, loi 3", 3, {0.7, 0.0, 1.2}, 1, 1, {}, 1.2 * (1.0 - 0.7)},
      {"disque, loi 2", 2, {0.8, 0.0, 1.0}, 2, 0, {}, 0.0},
      {"ellipse tournante, loi 3", 3, {0.5, 0.0, 0.9}, 7, 1, {0.45, 0.2, 0.3}, 0.9 * 0.5},
  };
  const double r_prec = 0.2, dx_parent = 0.05, xc = 1.0, yc = 1.5;
  uint32_t graine = 40;
  for (const cas_invariant& c : table) {
    const simulation parent = simuler(++graine, c.type_loi, c.loi, c.motif, c.angle, c.forme);
    ASSERT_FALSE(parent.Qr.empty()) << c.nom;
    const simulation z = zoomer(parent, {xc, yc, 1.5, 1.0}, dx_parent / 2, 0.08, r_prec, ++graine);
    ASSERT_FALSE(z.Qr.empty()) << c.nom;
    const int32_t ny_parent = 81, nx = 61, ny = 41;
    ASSERT_EQ(z.Qr.size(), static_cast<std::size_t>(nx) * ny) << c.nom;
    const oracle::formes f = oracle::formes_de_liste(z.liste);
    const double normalisation = std::pow(r_prec, c.L);
    int compares = 0, raffines = 0;
    for (int32_t i = 0; i < nx; i += 2)
      for (int32_t j = 0; j < ny; j += 2) {
        double nouveaux = 1.0;
        bool sur = true;
        for (const tirage& t : z.tirages) {
          const double ecart = oracle::ecart_au_bord(t, f, i * (dx_parent / 2) - t.x,
                                                     j * (dx_parent / 2) - t.y);
          sur = sur && std::fabs(ecart) > 1e-9;
          if (t.r < r_prec && ecart < 0) nouveaux *= t.W;
        }
        if (!sur) continue;
        ++compares;
        raffines += nouveaux != 1.0;
        const int32_t I = i / 2 + 20, J = j / 2 + 30;  // the frame's corner is node (20, 30)
        const double attendu = parent.Qr[static_cast<std::size_t>(I) * ny_parent + J] *
                               nouveaux * normalisation;
        const double obtenu = z.Qr[static_cast<std::size_t>(i) * ny + j];
        ASSERT_NEAR(obtenu, attendu, 1e-12 * std::fabs(attendu))
            << c.nom << ", node (" << i << ", " << j << ")";
      }
    EXPECT_GT(compares, 31 * 21 / 2) << c.nom;
    EXPECT_GT(raffines, 31 * 21 / 4) << c.nom;
  }
}
