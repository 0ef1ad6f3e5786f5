// The zoom pipeline: old draws in the frame, zones left empty, per-zone new draws.
#include <gtest/gtest.h>

#include <cmath>

#include "parallele/portee_essai.h"
#include "alea/alea.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "oracle/champ_oracle.h"
#include "tirages/constantes.h"
#include "tirages/positions.h"
#include "zoom/essai_zones.h"
#include "alea/generateur_essai.h"

namespace {
// Shared by the whole program run, so its state on entry to a test is whatever was left before.
// The one test that draws from it directly reseeds it first.
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace hote_local;
using essai::liste_lue;
using essai::tir;
using essai::tirage;
using essai::zone_essai;

namespace {

// Runs one complete zoom through the loaded module: wraps the arguments as matrices, asks for
// three outputs and returns them, in order the rendered field, the draws and the zone list. Its
// checks are EXPECTs, so a failed call still returns; that is why callers assert on erreur before
// indexing sorties.
resultat zoomer(const std::vector<double>& cadre, double dx, double r_min, double r_prec,
                const std::vector<tirage>& tirages, const std::vector<double>& liste,
                uint32_t graine = 2024) {
  const module m("zoomer_cascade");  // freshly loaded: the call depends on its seed alone
  // Has to exist before appeler, and is a named local so that it lives until the function returns.
  const essai::graine_imposee g(graine);
  auto c = ligne(cadre);
  auto d = scalaire(dx), r = scalaire(r_min), p = scalaire(r_prec);
  auto t = essai::matrice(tirages);
  auto l = ligne(liste);
  resultat res = m.appeler(3, {c.get(), d.get(), r.get(), p.get(), t.get(), l.get()});
  EXPECT_FALSE(res.exception_etrangere);
  EXPECT_FALSE(res.erreur) << res.message;
  // Inputs are never modified.
  EXPECT_EQ(essai::tirages_de(t.get()).size(), tirages.size());
  // An empty vector may return a null data(), which memcmp must not receive even for zero bytes.
  if (!tirages.empty()) {
    // Compares raw bytes, so even a change from 0.0 to -0.0 would show. The 48 is the byte size of
    // one tirage and must follow any change to that struct.
    EXPECT_EQ(std::memcmp(mxGetPr(t.get()), tirages.data(), 48 * tirages.size()), 0);
  }
  EXPECT_EQ(valeurs(l.get()), liste);
  return res;
}

}  // namespace

TEST(Zoom, TestDuCadreSurLesAnciensTirages) {
  const double xc = 2.0, yc = 3.0;
  const std::vector<tirage> tirages = {
      tir(xc - 0.5, yc + 0.5, 1.2, 2, 0),         // on the widened frame's edge: examined
      tir(xc - 0.5 - 1e-9, yc + 0.5, 1.2, 2, 0),  // just outside: dropped untested
      tir(xc + 1.0 + 0.5, yc + 0.5, 1.2, 2, 0),
      tir(xc + 1.0 + 0.5 + 1e-9, yc + 0.5, 1.2, 2, 0),
      tir(xc + 0.5, yc - 0.5 - 1e-9, 1.2, 2, 0),
      tir(xc - 0.4, yc + 0.5, 0.2, 2, 0),  // in the frame test, its support misses the grid
      tir(xc + 0.5, yc + 0.5, 0.3, 2, 0),
  };
  const std::vector<double> liste = essai::liste_de({zone_essai{}}, 0);
  // With r_min equal to r_prec the count factor 1/r_min² - 1/r_prec² is 0, so no new draw mixes
  // with the old ones and the output can be checked index by index.
  const resultat r = zoomer({xc, yc, 1.0, 1.0}, 0.25, 0.2, 0.2, tirages, liste);
  ASSERT_FALSE(r.erreur);
  EXPECT_EQ(r.texte, "nombre de points tires : 0\n");
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  ASSERT_EQ(sortie.size(), 3u);
  // Output positions are relative to the frame's corner: the draw at x = 1.5 becomes 1.5 - 2 =
  // -0.5, and the one at 3.5 becomes 1.5.
  EXPECT_EQ(sortie[0].x, -0.5);
  EXPECT_EQ(sortie[1].x, 1.5);
  EXPECT_EQ(sortie[2].x, 0.5);
  EXPECT_EQ(sortie[2].y, 0.5);
  EXPECT_EQ(sortie[2].W, tirages[6].W);
  // The expected field is rebuilt from the three surviving draws alone, shifted to the frame, on
  // 1/0.25 + 1 = 5 points a side. Equality is exact, without tolerance.
  EXPECT_EQ(oracle::champ(oracle::decales({tirages[0], tirages[2], tirages[6]}, xc, yc),
                          oracle::formes_de_liste(liste), 5, 5, 0.25),
            valeurs(r.sorties[0].get()));
}

TEST(Zoom, UnShaperAbandonneBaisseNShapers) {
  zone_essai base;
  base.motif = 3;
  const zone_essai region = essai::cercle(3.0, 1.0, 0.8);
  const std::vector<tirage> tirages = {
      tir(1.0, 1.0, 0.5, 3, 0), tir(3.5, 1.0, 0.5, 3, 0),  // the second is beyond the frame
      tir(2.4, 1.0, 0.5, 2, 1), tir(3.3, 1.0, 0.4, 2, 1)};
  // The 2 declares the first two draws as shapers. One falls outside the frame, so the count must
  // drop to 1 or a region's draw would be read as a shaper.
  const std::vector<double> liste = essai::liste_de({base, region}, 2);
  const resultat r = zoomer({0, 0, 2.5, 2}, 0.25, 0.2, 0.2, tirages, liste);
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  const liste_lue lue(r.sorties[2].get());
  ASSERT_EQ(sortie.size(), 2u);
  EXPECT_EQ(lue.n_shapers, 1);
  EXPECT_EQ(sortie[0].motif, 3);
  EXPECT_EQ(sortie[1].motif, 2);
  EXPECT_EQ(sortie[1].indice_zone, 1);
  essai::verifier_coherence(sortie, lue);
  // The region's outline is carried in frame coordinates (frame at the origin here).
  ASSERT_EQ(lue.zones().size(), 2u);
  EXPECT_EQ(lue.zones()[1].x[0], region.x[0]);
  // All four draws go to the oracle: the two dropped ones lie too far right to touch the grid, so
  // the field must not change. The grid has 2.5/0.25 + 1 = 11 by 2/0.25 + 1 = 9 points.
  EXPECT_EQ(oracle::champ(tirages, oracle::formes_de_liste(liste), 11, 9, 0.25),
            valeurs(r.sorties[0].get()));
}

TEST(Zoom, TirageDUneZoneRetireeParLeCadreAbandonne) {
  const zone_essai loin = essai::de_motif(essai::cercle(5.0, 1.0, 0.5), 7);
  const zone_essai dedans = essai::de_motif(essai::cercle(1.0, 1.0, 0.5), 7);
  const std::vector<tirage> tirages = {
      tir(2.3, 1.0, 0.9, 7, 1, 0),  // zone 1 misses the frame, this draw still reaches it
      tir(1.0, 1.0, 0.3, 7, 2, 1),
      tir(0.2, 0.2, 0.3, 2, 0),
  };
  const resultat r = zoomer({0, 0, 2, 2}, 0.25, 0.2, 0.2, tirages,
                            essai::liste_de({zone_essai{}, loin, dedans}, 0));
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  const liste_lue lue(r.sorties[2].get());
  ASSERT_EQ(lue.zones().size(), 2u);
  ASSERT_EQ(lue.tables.ellipses.size(), 1u);
  ASSERT_EQ(sortie.size(), 2u);
  // Removing zone 1 shifts both indices of the surviving draw: zone 2 becomes 1, and ellipse 1
  // becomes 0 because the removed zone's ellipse goes too.
  EXPECT_EQ(sortie[0].indice_zone, 1);
  EXPECT_EQ(sortie[0].indice_forme, 0);
  essai::verifier_coherence(sortie, lue);
}

TEST(Zoom, ZoneCouverteParSonEnfantResteVide) {
  // Zone 1 lies inside its child zone 2: all its new pulses go to zone 2.
  zone_essai parent = essai::cercle(2.0, 2.0, 0.8);
  zone_essai enfant = essai::de_motif(essai::cercle(2.0, 2.0, 1.5), 2, 1);
  enfant.densite = 2.0;
  const std::vector<double> liste = essai::liste_de({zone_essai{}, parent, enfant}, 0);
  const resultat r = zoomer({0, 0, 4, 4}, 0.1, 0.1, 0.2, {}, liste);
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  const liste_lue lue(r.sorties[2].get());
  ASSERT_EQ(lue.zones().size(), 3u);
  // The parent receives no pulse but stays in the list, since zone 2 still refers to it as its
  // parent.
  EXPECT_EQ(lue.zones()[1].vide, 1);
  EXPECT_EQ(lue.zones()[2].vide, 0);
  std::size_t dans_enfant = 0;
  for (const tirage& t : sortie) {
    EXPECT_NE(t.indice_zone, 1);
    if (t.indice_zone == 2) {
      ++dans_enfant;
      // The child's circle is the larger one (1.5 against 0.8), so the parent's outline is the
      // limit that matters here.
      EXPECT_TRUE(essai::dans_zone(lue.zones()[1], t.x, t.y));
    }
  }
  // Without this, the loop would pass on an output holding no child pulse at all.
  EXPECT_GT(dans_enfant, 0u);
  essai::verifier_coherence(sortie, lue);

  // A zone marked vide draws nothing; without a child it then disappears.
  parent.vide = 1;
  const std::vector<double> seule = essai::liste_de({zone_essai{}, parent}, 0);
  const resultat r2 = zoomer({0, 0, 4, 4}, 0.1, 0.1, 0.2, {}, seule);
  const liste_lue lue2(r2.sorties[2].get());
  EXPECT_EQ(lue2.zones().size(), 1u);
  parent.vide = 0;
  // Same list with the flag cleared: the zone now survives, so its disappearance above came from
  // vide alone.
  const resultat r3 = zoomer({0, 0, 4, 4}, 0.1, 0.1, 0.2, {},
                             essai::liste_de({zone_essai{}, parent}, 0));
  const liste_lue lue3(r3.sorties[2].get());
  EXPECT_EQ(lue3.zones().size(), 2u);
}

TEST(Zoom, ZonesSansImpulsionRetireesEtRenumerotees) {
  // Zone 0 draws nothing (its count rounds to 0) and keeps no old draw; zone 2 neither.
  zone_essai base;
  base.densite = 1e-12;
  zone_essai a = essai::de_motif(essai::cercle(1.0, 1.0, 0.6), 7);
  zone_essai vide = essai::de_motif(essai::cercle(3.0, 3.0, 0.5), 7);
  vide.densite = 1e-12;
  zone_essai b = essai::de_motif(essai::cercle(3.0, 1.0, 0.6), 7);
  const std::vector<tirage> tirages = {tir(3.0, 1.0, 0.3, 7, 3, 2)};
  const resultat r =
      zoomer({0, 0, 4, 4}, 0.1, 0.1, 0.2, tirages, essai::liste_de({base, a, vide, b}, 0));
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  const liste_lue lue(r.sorties[2].get());
  ASSERT_EQ(lue.zones().size(), 2u);
  ASSERT_EQ(lue.tables.ellipses.size(), 2u);
  // The former zone 1 is the base zone now, without outline; zone 3 became zone 1.
  EXPECT_EQ(lue.zones()[0].n_points, 0);
  EXPECT_EQ(lue.zones()[0].parent, -1);
  bool ancien_vu = false;
  for (const tirage& t : sortie) {
    // New radii stay below r_prec = 0.2, so this picks out the old draw of radius 0.3. Its zone
    // goes from 3 to 1 and its ellipse from 2 to 1, as zones 0 and 2 vanish.
    if (t.r >= 0.2) {
      ancien_vu = true;
      EXPECT_EQ(t.indice_zone, 1);
      EXPECT_EQ(t.indice_forme, 1);
    }
  }
  EXPECT_TRUE(ancien_vu);
  essai::verifier_coherence(sortie, lue);
  // Such a result can be zoomed again.
  const resultat r2 = zoomer({0.5, 0.5, 2, 2}, 0.1, 0.1, 0.1, sortie, lue.donnees);
  EXPECT_FALSE(r2.erreur);
}

TEST(Zoom, MasqueDesAncetresATroisNiveaux) {
  // Zone 3 sticks out of its parent 2, which sticks out of its own parent 1.
  const zone_essai z1 = essai::cercle(1.5, 2.0, 1.0);
  const zone_essai z2 = essai::de_motif(essai::cercle(2.3, 2.0, 0.8), 2, 1);
  zone_essai z3 = essai::de_motif(essai::cercle(2.7, 2.0, 0.6), 2, 2);
  // Zone 3 can only draw in its overlap with both ancestors, on y = 2 the strip from x = 2.1 to
  // 2.5; the higher density puts more pulses there.
  z3.densite = 4.0;
  const resultat r = zoomer({0, 0, 4, 4}, 0.05, 0.05, 0.2, {},
                            essai::liste_de({zone_essai{}, z1, z2, z3}, 0));
  ASSERT_FALSE(r.erreur);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  const liste_lue lue(r.sorties[2].get());
  ASSERT_EQ(lue.zones().size(), 4u);
  essai::verifier_coherence(sortie, lue);
  std::size_t compte[4] = {0, 0, 0, 0};
  for (const tirage& t : sortie) {
    ++compte[t.indice_zone];
    const auto& zs = lue.zones();
    // A zone's pulses lie inside it and all its ancestors, outside its later
    // children and the later top-level zones.
    for (int z = t.indice_zone; z > 0; z = zs[z].parent < 0 ? 0 : zs[z].parent)
      EXPECT_TRUE(essai::dans_zone(zs[z], t.x, t.y)) << "zone " << t.indice_zone;
    // Deeper descendants are left out on purpose: a point of zone 3 outside zone 2 does not belong
    // to zone 3, so it need not be excluded from zone 1.
    for (std::size_t j = t.indice_zone + 1; j < zs.size(); ++j)
      if (zs[j].parent == -1 || zs[j].parent == t.indice_zone) {
        EXPECT_FALSE(essai::dans_zone(zs[j], t.x, t.y)) << "zone " << t.indice_zone;
      }
  }
  // Each zone must have pulses, otherwise the checks above would hold for it without testing
  // anything.
  for (int z = 0; z < 4; ++z) EXPECT_GT(compte[z], 0u) << "zone " << z;
  // No old draws were given, so the printed number of new draws equals the output size.
  EXPECT_EQ(r.texte, "nombre de points tires : " + std::to_string(sortie.size()) + "\n");
}

TEST(Zoom, NouveauxTiragesDUneZoneSontLeNuageDeSaDensite) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  // One base zone, law 3: the new draws are the library's cloud with the zone's count.
  zone_essai base;
  base.type_loi = 3;
  base.a = 0.5;
  base.densite = 1.5;
  const double l = 2.0, h = 1.5, dx = 0.1, r_min = 0.05, r_prec = 0.3;
  const resultat r = zoomer({0, 0, l, h}, dx, r_min, r_prec, {}, essai::liste_de({base}, 0), 77);
  ASSERT_FALSE(r.erreur);
  const double c = 1.0 / (r_min * r_min) - 1.0 / (r_prec * r_prec);
  // The order of operations matters: regrouping the factors could change the last bit and, near a
  // rounding limit, the count.
  const double produit = ((2.0 * 1.5) / cascade::pi_decimal) * c * (l - 0.0 + r_prec);
  // Adding 0.5 and truncating rounds to the nearest integer, here about 1537. The area is that of
  // the frame lengthened by r_prec in each direction, 2.3 by 1.8.
  const int32_t n = static_cast<int32_t>(std::fma(h - 0.0 + r_prec, produit, 0.5));
  // Same seed as the zoom above, set just before drawing; any draw in between would shift the
  // whole sequence.
  cascade::rand_init(alea, 77);
  cascade::liste_positions attendues;
  attendues.reserve(n);
  // The last two arguments are the grid size: 2/0.1 + 1 = 21 and 1.5/0.1 + 1 = 16.
  cascade::tirer_positions(portee, alea, n, 0.0, l, 0.0, h, c, r_min, r_prec, dx, attendues, 21, 16);
  const std::vector<tirage> sortie = essai::tirages_de(r.sorties[1].get());
  ASSERT_EQ(sortie.size(), attendues.size());
  for (std::size_t k = 0; k < sortie.size(); ++k) {
    EXPECT_EQ(sortie[k].x, attendues[k].x);
    EXPECT_EQ(sortie[k].r, attendues[k].r);
    EXPECT_EQ(sortie[k].W, 0.5);
  }
}
