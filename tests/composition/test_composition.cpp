// composer_zones: checks in order, cut mode, insertion mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hote_local.h"
#include "zoom/essai_zones.h"

using namespace hote_local;
using essai::liste_lue;
using essai::tir;
using essai::tirage;
using essai::zone_essai;

namespace {


// M × 2 outline matrix of a circle.
tableau contour(double cx, double cy, double rayon, int n = 16) {
  // cercle returns the outline already closed, so n segments give n + 1 points: the default 16
  // yields a 17 × 2 matrix.
  const zone_essai z = essai::cercle(cx, cy, rayon, n);
  std::vector<double> v = z.x;
  // The matrix is stored by columns, so all abscissas come first and all ordinates follow;
  // interleaving the pairs would scramble the outline.
  v.insert(v.end(), z.y.begin(), z.y.end());
  return doubles(z.x.size(), 2, v);
}

// Runs the module with two outputs and checks what each successful call must respect: no error,
// inputs left intact, no stray array. The checks are EXPECTs, so a failed call still returns its
// result; the tests assert on r.erreur before they read the outputs.
resultat appeler(const std::vector<const mxArray*>& entrees) {
  // Counted once the caller has built the inputs, so they cancel out in the comparison below and
  // the two outputs alone may raise the count.
  const std::size_t vivants = tableaux_vivants();
  std::vector<std::vector<double>> avant;
  for (const mxArray* a : entrees) avant.push_back(valeurs(a));
  resultat r = module("composer_zones").appeler(2, entrees);
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_FALSE(r.erreur) << r.message;
  for (std::size_t k = 0; k < entrees.size(); ++k) {
    const std::vector<double> apres = valeurs(entrees[k]);
    // A byte comparison also catches a changed sign of zero, and it accepts a NaN that was left as
    // it was, which == would reject.
    EXPECT_EQ(std::memcmp(apres.data(), avant[k].data(), 8 * apres.size()), 0) << "input " << k;
  }
  EXPECT_EQ(tableaux_vivants(), vivants + r.sorties.size());
  return r;
}

}  // namespace

// Walks through the checks with a table of steps. Each step alters the shared arguments a little
// and the changes accumulate, so a step relies on all the earlier ones and cannot be moved or
// removed alone. Because later arguments are still wrong when an earlier one is reported, the
// messages also prove the order of the checks.
TEST(Composition, ChaqueMessageDansLOrdre) {
  const std::vector<double> liste = essai::liste_de({zone_essai{}}, 0);
  std::vector<double> liste_incomplete = liste;
  // The first value is taken from a two-zone list while the rest describes a single zone, so the
  // header no longer agrees with the body.
  liste_incomplete[0] = essai::liste_de({zone_essai{}, zone_essai{}}, 0)[0];
  // The draw names zone 1, but the list holds zone 0 only.
  const std::vector<tirage> hors_liste = {tir(0.5, 0.5, 0.3, 2, 1)};
  // The expected texts for the list and the draws come from the validators themselves, so the test
  // follows their wording; the two assertions below make sure that both samples really are
  // refused.
  const char* message_liste =
      cascade::verifier_liste_zones(liste_incomplete.data(), liste_incomplete.size());
  const char* message_tirages = cascade::verifier_tirages(hors_liste.data(), 1, liste.data());
  ASSERT_NE(message_liste, nullptr);
  ASSERT_NE(message_tirages, nullptr);
  // A well-formed list whose zone 0 has a three-point outline. It passes the list check and is
  // refused only by the outline check of the insertion mode, in the last step.
  const std::vector<double> base_3_points =
      essai::liste_de({[] {
                        zone_essai z;
                        z.x = {0, 1, 0};
                        z.y = {0, 0, 1};
                        return z;
                      }()},
                      0);
  const char* forme = "La matrice des points de la forme est invalide !";
  const char* non_fini = "Le contour contient des points non finis (NaN ou Inf) !";
  const double nan_ = std::numeric_limits<double>::quiet_NaN();
  const double inf_ = std::numeric_limits<double>::infinity();

  // Every argument starts out wrong: five rows instead of six for the draws, an int8 list, a 2 × 2
  // outline, and an empty fourth input that is not passed until nrhs reaches 4.
  std::vector<tableau> e;
  e.push_back(doubles(5, 1));
  e.push_back(de_classe(mxINT8_CLASS, 1, 7));
  e.push_back(doubles(2, 2));
  e.push_back(doubles(0, 0));
  std::size_t nrhs = 2;
  int nlhs = 1;
  // The lambdas capture by reference and run in the loop below, one per step. A null message marks
  // the step at which the call has to succeed.
  const std::vector<std::pair<std::function<void()>, const char*>> etapes = {
      {[] {}, "Il faut trois ou quatre entrees !"},
      {[&] { nrhs = 3; }, "Il faut deux sorties !"},
      {[&] { nlhs = 2; }, forme},
      {[&] { e[2] = doubles(3, 3); }, forme},
      {[&] { e[2] = doubles(3, 2, {0, 1, 0, 0, 0, 1}); }, forme},  // three points
      {[&] { e[2] = de_classe(mxINT32_CLASS, 5, 2); }, forme},
      {[&] { e[2] = doubles(4, 2, {0, 1, 0, 0, 0, 0, 1, nan_}); }, non_fini},
      {[&] { e[2] = doubles(4, 2, {0, -inf_, 0, 0, 0, 0, 1, 0}); }, non_fini},
      {[&] { e[2] = contour(0, 0, 1); }, "Mauvais nombre de lignes pour la matrice des tirages !"},
      {[&] { e[0] = de_classe(mxDOUBLE_CLASS, 6, 1, true); },
       "La matrice des tirages doit etre une matrice reelle de doubles !"},
      {[&] { e[0] = essai::matrice(hors_liste); },
       "La liste des zones doit etre un vecteur ligne reel de doubles !"},
      {[&] { e[1] = ligne(liste_incomplete); }, message_liste},
      {[&] { e[1] = ligne(liste); }, message_tirages},
      {[&] { e[0] = essai::matrice({tir(0.5, 0.5, 0.3, 2, 0)}); }, nullptr},
      // Insertion: the second pair is checked like the first, then its zone 0 outline.
      {[&] {
         // A fourth input switches to insertion: e[2] now stands for the second draw matrix and no
         // longer for the outline, so both slots must be replaced together.
         nrhs = 4;
         e[2] = essai::matrice(hors_liste);
         e[3] = doubles(1, 7, liste);
       },
       message_tirages},
      {[&] { e[2] = essai::matrice({tir(0.5, 0.5, 0.3, 2, 0)}); },
       "La zone 0 de la seconde liste n'a pas de contour : seule une simulation decoupee peut "
       "etre inseree !"},
      {[&] { e[3] = ligne(base_3_points); }, forme},
  };
  for (std::size_t k = 0; k < etapes.size(); ++k) {
    etapes[k].first();
    // The pointers are gathered again at each step, since a step may have replaced the array that
    // an older pointer referred to.
    std::vector<const mxArray*> entrees;
    for (std::size_t i = 0; i < nrhs; ++i) entrees.push_back(e[i].get());
    const resultat r = module("composer_zones").appeler(nlhs, entrees);
    EXPECT_FALSE(r.exception_etrangere) << "step " << k;
    if (etapes[k].second == nullptr) {
      EXPECT_FALSE(r.erreur) << "step " << k << ": " << r.message;
      continue;
    }
    EXPECT_TRUE(r.erreur) << "step " << k;
    EXPECT_EQ(r.message, etapes[k].second) << "step " << k;
    EXPECT_EQ(r.tableaux_liberes, 0u) << "step " << k;
  }
}

// The cut has radius 3 around (2, 2) and the farthest draws, (0.5, 0.5) and (3.5, 3.5), lie about
// 2.12 away. Nothing is removed, so the draw matrix must come back with the same values in the
// same order, and only zone 0 changes, by receiving the outline.
TEST(Composition, DecoupeAutourDeTousLesTirages) {
  zone_essai base;
  base.motif = 3;
  const zone_essai region = essai::de_motif(essai::cercle(2.0, 2.0, 1.0), 7);
  const zone_essai sous_region = essai::de_motif(essai::cercle(2.0, 2.0, 0.5), 2, 1);
  const std::vector<tirage> tirages = {tir(0.5, 0.5, 0.3, 3, 0), tir(3.5, 3.5, 0.6, 3, 0),
                                       tir(2.8, 2.0, 0.3, 7, 1), tir(2.1, 2.0, 0.2, 2, 2)};
  auto t = essai::matrice(tirages);
  auto l = ligne(essai::liste_de({base, region, sous_region}, 2));
  auto c = contour(2.0, 2.0, 3.0);
  const resultat r = appeler({t.get(), l.get(), c.get()});
  ASSERT_FALSE(r.erreur);
  EXPECT_EQ(valeurs(r.sorties[0].get()), valeurs(t.get()));
  const liste_lue lue(r.sorties[1].get());
  ASSERT_EQ(lue.zones().size(), 3u);
  EXPECT_EQ(lue.n_shapers, 2);
  const std::vector<double> points = valeurs(c.get());
  ASSERT_EQ(lue.zones()[0].n_points, 17);
  EXPECT_EQ(std::vector<double>(lue.zones()[0].x, lue.zones()[0].x + 17),
            std::vector<double>(points.begin(), points.begin() + 17));
  EXPECT_EQ(std::vector<double>(lue.zones()[0].y, lue.zones()[0].y + 17),
            std::vector<double>(points.begin() + 17, points.end()));
  EXPECT_EQ(lue.zones()[0].parent, -1);
  EXPECT_EQ(lue.zones()[1].parent, 0);
  EXPECT_EQ(lue.zones()[2].parent, 1);
  essai::verifier_coherence(essai::tirages_de(r.sorties[0].get()), lue);
}

// With radius 1.2 around (1, 1), the shaper at (3.5, 3.5) and the draw at (3, 3) fall outside.
// Zone 2 loses its only draw and disappears with its ellipse, so the last draw goes from zone 3 to
// zone 2 and from shape 2 to shape 1, and the shaper count drops from 2 to 1.
TEST(Composition, DecoupeRetireShaperEtZoneSansTirage) {
  zone_essai base;
  base.motif = 3;
  const zone_essai a = essai::de_motif(essai::cercle(1.0, 1.0, 0.4), 7);
  const zone_essai b = essai::de_motif(essai::cercle(3.0, 3.0, 0.4), 7);  // cut away
  const zone_essai c = essai::de_motif(essai::cercle(1.5, 1.0, 0.4), 7);
  const std::vector<tirage> tirages = {tir(0.5, 0.5, 0.3, 3, 0), tir(3.5, 3.5, 0.6, 3, 0),
                                       tir(1.0, 1.0, 0.3, 7, 1, 0), tir(3.0, 3.0, 0.3, 7, 2, 1),
                                       tir(1.5, 1.0, 0.3, 7, 3, 2)};
  auto t = essai::matrice(tirages);
  auto l = ligne(essai::liste_de({base, a, b, c}, 2));
  auto cont = contour(1.0, 1.0, 1.2);
  const resultat r = appeler({t.get(), l.get(), cont.get()});
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[0].get());
  const liste_lue lue(r.sorties[1].get());
  EXPECT_EQ(lue.n_shapers, 1);
  ASSERT_EQ(sortie.size(), 3u);
  ASSERT_EQ(lue.zones().size(), 3u);
  EXPECT_EQ(lue.tables.ellipses.size(), 2u);
  EXPECT_EQ(sortie[2].indice_zone, 2);
  EXPECT_EQ(sortie[2].indice_forme, 1);
  essai::verifier_coherence(sortie, lue);
}

// The inserted disc removes the draws at (2, 2.1) and (2, 2). Two zones and one ellipse of the
// first simulation remain, so the second's zones 0, 1, 2 become 2, 3, 4 and its ellipse 0 becomes
// 1. Shapers have to stay at the head of the matrix, which is why the second's shaper comes before
// the first's remaining ellipse draw.
TEST(Composition, InsertionRenumeroteZonesParentsEtFormes) {
  // First simulation: 3 zones, zone 2 loses its only draw to the insertion.
  zone_essai base_1;
  base_1.motif = 3;
  const zone_essai e1 = essai::de_motif(essai::cercle(0.8, 0.8, 0.3), 7);
  const zone_essai perdue = essai::de_motif(essai::cercle(2.0, 2.0, 0.2), 7);
  const std::vector<tirage> t1 = {tir(0.2, 0.2, 0.3, 3, 0), tir(2.0, 2.1, 0.3, 3, 0),
                                  tir(3.5, 3.5, 0.5, 3, 0), tir(0.8, 0.8, 0.2, 7, 1, 0),
                                  tir(2.0, 2.0, 0.2, 7, 2, 1)};
  // Second simulation, as a cut makes it: zone 0 with the outline, parent-0 regions.
  zone_essai base_2 = essai::cercle(2.0, 2.0, 1.0);
  base_2.motif = 4;
  const zone_essai r1 = essai::de_motif(essai::cercle(1.8, 2.0, 0.3), 7, 0);
  const zone_essai r2 = essai::de_motif(essai::cercle(1.8, 2.0, 0.1), 2, 1);
  const std::vector<tirage> t2 = {tir(2.5, 2.0, 0.2, 4, 0), tir(1.8, 2.0, 0.2, 7, 1, 0),
                                  tir(1.8, 2.0, 0.05, 2, 2)};
  auto m1 = essai::matrice(t1);
  auto l1 = ligne(essai::liste_de({base_1, e1, perdue}, 3));
  auto m2 = essai::matrice(t2);
  auto l2 = ligne(essai::liste_de({base_2, r1, r2}, 1));
  const resultat r = appeler({m1.get(), l1.get(), m2.get(), l2.get()});
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[0].get());
  const liste_lue lue(r.sorties[1].get());
  ASSERT_EQ(lue.zones().size(), 5u);
  EXPECT_EQ(lue.n_shapers, 3);
  ASSERT_EQ(sortie.size(), 6u);
  // Kept shapers of the first, shaper of the second, other kept draws, the second's others.
  EXPECT_EQ(sortie[0].x, 0.2);
  EXPECT_EQ(sortie[1].x, 3.5);
  EXPECT_EQ(sortie[2].motif, 4);
  EXPECT_EQ(sortie[2].indice_zone, 2);
  EXPECT_EQ(sortie[3].indice_zone, 1);
  EXPECT_EQ(sortie[4].indice_zone, 3);
  EXPECT_EQ(sortie[4].indice_forme, 1);
  EXPECT_EQ(sortie[5].indice_zone, 4);
  // The inserted base zone keeps parent -1 instead of becoming a child of the first base; the
  // parents 0 and 1 of its regions are shifted by two like the zone numbers.
  EXPECT_EQ(lue.zones()[2].parent, -1);
  EXPECT_EQ(lue.zones()[2].n_points, 13);
  EXPECT_EQ(lue.zones()[3].parent, 2);
  EXPECT_EQ(lue.zones()[4].parent, 3);
  essai::verifier_coherence(sortie, lue);
}

// Pins down the limit of the bounding box: a draw exactly on x_max is still tested against the
// outline and removed, while one a single double further is kept without that test.
TEST(Composition, InsertionAuBordDeLaBoiteDuContour) {
  zone_essai base_2 = essai::cercle(2.0, 2.0, 1.0);
  const std::vector<double> liste_2 = essai::liste_de({base_2}, 0);
  // The cutting box as the plug-in computes it.
  const int n = static_cast<int>(base_2.x.size());
  std::vector<cascade::coeffs_segment> cx(n - 1), cy(n - 1);
  cascade::coeffs_spline(base_2.x.data(), cx.data(), n);
  cascade::coeffs_spline(base_2.y.data(), cy.data(), n);
  // bornes only widens the interval it is given, so the limits start inverted and each segment
  // extends them. The spline can bulge past its points, so their own minimum and maximum would not
  // do.
  double x_min = 1e12, x_max = -1e12, y_min = 1e12, y_max = -1e12;
  for (int s = 0; s < n - 1; ++s) {
    cascade::bornes(cx[s], base_2.x[s], &x_min, &x_max);
    cascade::bornes(cy[s], base_2.y[s], &y_min, &y_max);
  }
  // A height at which the point on the box edge counts as inside the outline.
  double y_dedans = NAN;
  // Scans heights from 1.5 to 2.5 in steps of 0.01 and stops at the first hit; y_dedans stays NaN
  // if there is none, which the assertion below turns into a failure.
  for (int k = -50; k <= 50 && std::isnan(y_dedans); ++k) {
    const double y = 2.0 + k * 0.01;
    if (cascade::appartient_forme(cx.data(), cy.data(), base_2.x.data(), base_2.y.data(), n,
                                  x_max, y))
      y_dedans = y;
  }
  ASSERT_FALSE(std::isnan(y_dedans));
  const double au_dela = std::nextafter(x_max, 10.0);
  // The outline test alone would also accept this point, so its survival in the output can only
  // come from the box.
  ASSERT_TRUE(cascade::appartient_forme(cx.data(), cy.data(), base_2.x.data(), base_2.y.data(),
                                        n, au_dela, y_dedans));
  auto m1 = essai::matrice({tir(x_max, y_dedans, 0.3, 2, 0), tir(au_dela, y_dedans, 0.3, 2, 0),
                            tir(0.2, 0.2, 0.3, 2, 0)});
  auto l1 = ligne(essai::liste_de({zone_essai{}}, 0));
  auto m2 = essai::matrice({tir(2.0, 2.0, 0.3, 2, 0)});
  auto l2 = ligne(liste_2);
  const resultat r = appeler({m1.get(), l1.get(), m2.get(), l2.get()});
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[0].get());
  ASSERT_EQ(sortie.size(), 3u);
  EXPECT_EQ(sortie[0].x, au_dela);  // beyond the box: stays without the outline test
  EXPECT_EQ(sortie[1].x, 0.2);
  // The first list keeps its zone 0 thanks to the two remaining draws, so the inserted base
  // becomes zone 1.
  EXPECT_EQ(sortie[2].indice_zone, 1);
}

// The only draw is about 3.5 from the centre of a cut of radius 0.5. Zone 0 goes too, although the
// cut has an outline to give it: the result is a matrix with no columns and a list with no zones,
// not an error.
TEST(Composition, DecoupeQuiNeGardeRienDonneUneSimulationVide) {
  auto t = essai::matrice({tir(0.5, 0.5, 0.3, 2, 0)});
  auto l = ligne(essai::liste_de({zone_essai{}}, 0));
  auto c = contour(3.0, 3.0, 0.5);
  const resultat r = appeler({t.get(), l.get(), c.get()});
  ASSERT_FALSE(r.erreur);
  EXPECT_EQ(mxGetN(r.sorties[0].get()), 0u);
  const liste_lue lue(r.sorties[1].get());
  EXPECT_TRUE(lue.zones().empty());
}

TEST(Composition, InsertionQuiVideLaBaseDuPremierLaisseUneBaseSansContour) {
  // Every draw of the first base zone lies in the inserted region: its zone 1 becomes the
  // base zone, without its outline, and the result can be zoomed.
  const zone_essai a = essai::cercle(0.5, 0.5, 0.3);
  auto m1 = essai::matrice({tir(2.0, 2.0, 0.3, 2, 0), tir(0.5, 0.5, 0.3, 2, 1)});
  auto l1 = ligne(essai::liste_de({zone_essai{}, a}, 0));
  zone_essai base_2 = essai::cercle(2.0, 2.0, 1.0);
  auto m2 = essai::matrice({tir(2.0, 2.0, 0.2, 2, 0)});
  auto l2 = ligne(essai::liste_de({base_2}, 0));
  const resultat r = appeler({m1.get(), l1.get(), m2.get(), l2.get()});
  ASSERT_FALSE(r.erreur);
  const liste_lue lue(r.sorties[1].get());
  ASSERT_EQ(lue.zones().size(), 2u);
  // Zone a had 13 points; as the new zone 0 it has none, whereas the inserted zone keeps its own
  // 13.
  EXPECT_EQ(lue.zones()[0].n_points, 0);
  EXPECT_EQ(lue.zones()[1].n_points, 13);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[0].get());
  ASSERT_EQ(sortie.size(), 2u);
  EXPECT_EQ(sortie[0].indice_zone, 0);
  EXPECT_EQ(sortie[1].indice_zone, 1);

  module zoom("zoomer_cascade");
  auto cadre = ligne({0, 0, 3, 3});
  auto dx = scalaire(0.1), rp = scalaire(0.2);
  // The same 0.2 serves as both the new and the previous smallest size. Only acceptance of the
  // composed draws and list is checked here, not the zoomed field.
  const resultat z = zoom.appeler(3, {cadre.get(), dx.get(), rp.get(), rp.get(),
                                      r.sorties[0].get(), r.sorties[1].get()});
  EXPECT_FALSE(z.erreur) << z.message;
}
