// The new draws of a several-zone zoom against an independent walk of the random stream:
// candidate counts (zone 0 widened by r_min_prec), own outline, ancestors, later zones,
// then shaper zones first, the old draws, the other zones.
#include <gtest/gtest.h>

#include <cmath>

#include "parallele/portee_essai.h"
#include "alea/alea.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "tirages/constantes.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "zoom/essai_zones.h"
#include "modes_essai.h"
#include "alea/generateur_essai.h"

namespace {
// The generator is shared with other tests and carries its state between them, so the test reseeds
// it before walking the stream.
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace hote_local;
using essai::tir;
using essai::tirage;
using essai::zone_essai;

namespace {

// A zone as the frame leaves it: translated outline, spline, clipped box.
struct zone_attendue {
  // Holds the outline in frame coordinates, the simulation's minus (xc, yc); cx and cy have one
  // spline segment fewer than it has points and stay empty without an outline.
  zone_essai e;
  std::vector<cascade::coeffs_segment> cx, cy;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int indice_forme = 0;

  // Needs an outline: callers must leave out zone 0, which has no points and no segments.
  bool dedans(double x, double y) const {
    return cascade::appartient_forme(cx.data(), cy.data(), e.x.data(), e.y.data(),
                                     static_cast<int32_t>(e.x.size()), x, y) != 0;
  }
};

// Takes its zone by value, so the caller's outline stays in simulation coordinates, as the packed
// list needs.
zone_attendue cadree(zone_essai e, double xc, double yc, double l, double h) {
  zone_attendue z;
  for (double& v : e.x) v -= xc;
  for (double& v : e.y) v -= yc;
  z.e = e;
  const int32_t n = static_cast<int32_t>(e.x.size());
  // Without an outline the zone fills the frame, and its box is [0, l] x [0, h].
  if (n == 0) {
    z.x_max = l;
    z.y_max = h;
    return z;
  }
  z.cx.resize(n - 1);
  z.cy.resize(n - 1);
  cascade::coeffs_spline(z.e.x.data(), z.cx.data(), n);
  cascade::coeffs_spline(z.e.y.data(), z.cy.data(), n);
  // Starts from an inverted box that each segment's bounds then widen.
  z.x_min = l, z.x_max = 0, z.y_min = h, z.y_max = 0;
  for (int32_t s = 0; s + 1 < n; ++s) {
    cascade::bornes(z.cx[s], z.e.x[s], &z.x_min, &z.x_max);
    cascade::bornes(z.cy[s], z.e.y[s], &z.y_min, &z.y_max);
  }
  // Clipping comes after all segments are bounded. Zone 3, centred at y = 2.1 in the frame with
  // radius 0.6, would reach about 2.7 and is cut at h = 2.5.
  z.x_min = std::fmax(z.x_min, 0.0);
  z.y_min = std::fmax(z.y_min, 0.0);
  z.x_max = std::fmin(z.x_max, l);
  z.y_max = std::fmin(z.y_max, h);
  return z;
}

}  // namespace

TEST(FluxZones, NouveauxTiragesDeToutesLesZonesDansLOrdre) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const double xc = 1.0, yc = 0.5, l = 3.0, h = 2.5, dx = 0.1, r_min = 0.06, r_prec = 0.2;
  zone_essai base;
  base.densite = 0.7;
  zone_essai z1 = essai::cercle(2.4, 1.8, 1.0, 16);  // shaper region
  z1.motif = 8;
  z1.type_loi = 3;
  z1.a = 0.4;
  z1.densite = 1.3;
  zone_essai z2 = essai::cercle(2.9, 1.8, 0.5, 16);  // ellipses inside zone 1, sticking out
  z2.motif = 7;
  z2.parent = 1;
  z2.densite = 2.0;
  zone_essai z3 = essai::cercle(1.8, 2.6, 0.6, 16);  // a later top-level region over zone 1
  z3.type_loi = 1;
  z3.a = 0.1;
  z3.densite = 1.7;
  const std::vector<zone_essai> zones = {base, z1, z2, z3};
  // One old shaper draw of zone 1 and one old draw of the base zone, both kept.
  const std::vector<tirage> anciens = {tir(2.4, 1.8, 0.5, 8, 1, 0), tir(2.0, 1.0, 0.4, 2, 0)};
  // The 1 counts the shaper draws of anciens, which must lead the matrix.
  const std::vector<double> liste = essai::liste_de(zones, 1);

  // A freshly loaded module starts with an empty Gaussian cache, as the walk below does.
  const resultat res = [&] {
    const module m("zoomer_cascade");
    const essai::graine_imposee g(99);
    auto c = ligne({xc, yc, l, h});
    auto d = scalaire(dx), r = scalaire(r_min), p = scalaire(r_prec);
    auto t = essai::matrice(anciens);
    auto li = ligne(liste);
    return m.appeler(3, {c.get(), d.get(), r.get(), p.get(), t.get(), li.get()});
  }();
  ASSERT_FALSE(res.exception_etrangere);
  ASSERT_FALSE(res.erreur) << res.message;

  // The same stream walked by hand.
  std::vector<zone_attendue> za;
  for (const zone_essai& e : zones) za.push_back(cadree(e, xc, yc, l, h));
  // Ellipse and shaper records sit in separate tables, so each of these zones uses index 0 of its
  // own.
  za[1].indice_forme = 0;
  za[2].indice_forme = 0;
  const int32_t nx = static_cast<int32_t>(l / dx) + 1, ny = static_cast<int32_t>(h / dx) + 1;
  const double cst = 1.0 / (r_min * r_min) - 1.0 / (r_prec * r_prec), mm = r_prec * 0.5;
  cascade::rand_init(alea, 99);
  // A spare normal value left by earlier use of the shared generator is taken out here, or it
  // could enter the walk.
  if (cascade::rand_valeur_disponible(alea)) cascade::randn(alea);
  std::vector<cascade::liste_positions> listes(za.size());
  for (std::size_t i = 0; i < za.size(); ++i) {
    const zone_attendue& z = za[i];
    // Zone 0 counts over 3.2 x 2.7 instead of 3.0 x 2.5, giving about 973 candidates. The order of
    // operations and the single-rounding fma matter: a count off by one would shift everything
    // drawn afterwards.
    const double e = i == 0 ? r_prec : 0.0;
    const double prod = ((2.0 * z.e.densite) / cascade::pi_decimal) * cst * (z.x_max - z.x_min + e);
    const int32_t n = static_cast<int32_t>(std::fma(z.y_max - z.y_min + e, prod, 0.5));
    cascade::liste_positions& lp = listes[i];
    lp.reserve(n);
    // Positions of all zones are drawn before any multiplier, and the box passed is the unwidened
    // one, even for zone 0.
    cascade::tirer_positions(portee, alea, n, z.x_min, z.x_max, z.y_min, z.y_max, cst, r_min, r_prec, dx, lp,
                             nx, ny);
    cascade::liste_positions gardees;
    for (const auto& q : lp) {
      bool garde = i == 0 || z.dedans(q.x, q.y);
      // Ancestors (only zone 2 has one here: zone 1).
      for (int a = z.e.parent; garde && a >= 0; a = za[a].e.parent)
        garde = za[a].x_min - mm <= q.x && q.x <= za[a].x_max + mm && za[a].y_min - mm <= q.y &&
                q.y <= za[a].y_max + mm && za[a].dedans(q.x, q.y);
      // A later zone takes points only from its parent or, when top-level, from every earlier
      // zone. Zone 0 thus loses points to zones 1 and 3 but not to zone 2, whose part outside zone
      // 1 stays with the base.
      for (std::size_t j = i + 1; garde && j < za.size(); ++j) {
        const zone_attendue& w = za[j];
        if (w.e.parent != -1 && w.e.parent != static_cast<int>(i)) continue;
        garde = q.x < w.x_min - mm || q.x > w.x_max + mm || q.y < w.y_min - mm ||
                q.y > w.y_max + mm || !w.dedans(q.x, q.y);
      }
      if (garde) gardees.push_back(q);
    }
    lp = gardees;
  }
  // An empty zone would leave its filtering and its place in the order untested.
  for (std::size_t i = 0; i < za.size(); ++i) ASSERT_FALSE(listes[i].empty()) << "zone " << i;

  std::vector<tirage> attendus;
  // Each call advances the stream, so the calls below must follow the order of the output matrix.
  auto ajouter = [&](std::size_t j) {
    const zone_attendue& z = za[j];
    std::vector<tirage> tj(listes[j].size());
    cascade::loi loi;
    loi.type_loi = essai::type_loi(z.e.type_loi);
    loi.a = z.e.a;
    loi.b = 0.0;
    loi.densite = z.e.densite;
    cascade::tirer_multiplieurs(portee, alea, listes[j].data(), static_cast<int32_t>(tj.size()), tj.data(), loi,
                                essai::motif(z.e.motif), 0,
                                cascade::code_noyau_de(essai::motif(z.e.motif), 0), z.indice_forme,
                                static_cast<int32_t>(j));
    attendus.insert(attendus.end(), tj.begin(), tj.end());
  };
  ajouter(1);
  // Old draws are only translated and keep their multipliers, consuming no random numbers. The old
  // shaper comes first among them, directly after the new ones, which keeps all shapers leading.
  for (tirage a : anciens) {
    a.x -= xc;
    a.y -= yc;
    attendus.push_back(a);
  }
  ajouter(0);
  ajouter(2);
  ajouter(3);

  const std::vector<tirage> sortie = essai::tirages_de(res.sorties[1].get());
  ASSERT_EQ(sortie.size(), attendus.size());
  // Bytes are compared, so even a last-bit rounding difference fails.
  for (std::size_t k = 0; k < sortie.size(); ++k)
    ASSERT_EQ(std::memcmp(&sortie[k], &attendus[k], sizeof(tirage)), 0) << "draw " << k;
  const essai::liste_lue lue(res.sorties[2].get());
  // The new shapers of zone 1 plus the one kept from anciens.
  EXPECT_EQ(lue.n_shapers, static_cast<int32_t>(listes[1].size()) + 1);
  // The printed count leaves out the two old draws.
  EXPECT_EQ(res.texte, "nombre de points tires : " + std::to_string(sortie.size() - 2) + "\n");
}
