// Zone removal: children handed over or removed with it, shape tables, later parents and
// shape indices, and the draws' zone and shape indices.
#include <gtest/gtest.h>

#include <vector>

#include "zones/listes_essai.h"

using namespace cascade;
using namespace essai_zones;

namespace {

const std::vector<double> spline_a = {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
// Four points against five for spline_a, so that the two outlines can be told apart after a
// removal.
const std::vector<double> spline_b = {0.2, -0.2, 0.0, 0.2, 0.0, 0.2, 0.0, 0.0};

// The zones 0 (base), 1 (parent -1, motif 6, outline 0), 2 (parent 1, motif 7, ellipse
// 0), 3 (parent 2, motif 6, outline 1) and 4 (parent 1, motif 8, profile 0).
struct cinq_zones {
  // The records of t point into this vector, so it must live as long as t and keep its storage. A
  // copied cinq_zones would have tables pointing into the other object's list.
  std::vector<double> liste;
  tables_zones t;
  std::vector<tirage> tirages;  // two draws per zone, in zone order

  cinq_zones() {
    constructeur_liste c;
    c.zone(2, 0, -1)
        .zone(6, 0, -1, {}, {}, spline_a)
        .zone(7, 1, 1, {}, {}, {0.5, 0.1, 0.0})
        .zone(6, 1, 2, {}, {}, spline_b)
        .zone(8, 0, 1, {}, {}, {1.0, 0.0});
    liste = c.emballer();
    lire_liste_zones(liste.data(), t);
    // Draw i and draw i + 5 belong to the same zone i, which lets the tests see that renumbering
    // goes through all the draws and doesn't stop at a zone's first one.
    for (int passe = 0; passe < 2; ++passe)
      for (int16_t i = 0; i < 5; ++i) tirages.push_back(tirage_de(i));
  }
  ~cinq_zones() { liberer_memoire_zones(t, false); }

  // Copies the kind and the shape index from the zone table, so it needs the list to have been
  // read.
  tirage tirage_de(int16_t i) const {
    const zone& z = t.zones[i];
    tirage d{};
    d.x = 0.1 * i;
    d.r = 0.5;
    d.motif = static_cast<uint8_t>(z.motif);
    d.angle = static_cast<uint8_t>(z.angle);
    d.code_noyau = static_cast<int16_t>(z.code_noyau);
    d.indice_zone = i;
    d.indice_forme = static_cast<int16_t>(z.indice_forme);
    return d;
  }
  void supprimer(int32_t k, bool recursif) {
    supprimer_zone(t, k, tirages.data(), static_cast<int32_t>(tirages.size()), recursif);
  }
  std::vector<int> motifs() const {
    std::vector<int> m;
    for (const zone& z : t.zones) m.push_back(static_cast<int>(z.motif));
    return m;
  }
  std::vector<int> parents() const {
    std::vector<int> p;
    for (const zone& z : t.zones) p.push_back(z.parent);
    return p;
  }
  std::vector<int> indices_formes() const {
    std::vector<int> f;
    for (const zone& z : t.zones) f.push_back(z.indice_forme);
    return f;
  }
  // (indice_zone, indice_forme) of the first five draws.
  std::vector<std::pair<int, int>> indices_tirages() const {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < 5; ++i) v.emplace_back(tirages[i].indice_zone, tirages[i].indice_forme);
    return v;
  }
};

using paires = std::vector<std::pair<int, int>>;

}  // namespace

TEST(SuppressionZone, SansRecursionLesEnfantsPassentAuParent) {
  cinq_zones c;
  // Kept to check that the surviving record still points at the same coordinates in the list:
  // removal changes the tables and leaves the packed data in place.
  const double* x_spline_b = c.t.formes[1].x;
  c.supprimer(2, false);
  EXPECT_EQ(c.motifs(), (std::vector<int>{2, 6, 6, 8}));
  // Zone 3 had the removed zone 2 as parent and takes that zone's own parent, 1. Zone 4 already
  // had parent 1, which lies before the removed zone and keeps its number.
  EXPECT_EQ(c.parents(), (std::vector<int>{-1, -1, 1, 1}));
  // The removed zone held an ellipse, so the outline index 1 of the old zone 3 must not move.
  EXPECT_EQ(c.indices_formes(), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_TRUE(c.t.ellipses.empty());
  ASSERT_EQ(c.t.formes.size(), 2u);
  EXPECT_EQ(c.t.formes[1].x, x_spline_b);
  EXPECT_EQ(c.t.shapers.size(), 1u);
  // Draws of zones 3 and 4 now name zones 2 and 3; those of the removed zone stay.
  EXPECT_EQ(c.indices_tirages(), (paires{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}}));
  for (int i = 5; i < 10; ++i)
    EXPECT_EQ(c.tirages[i].indice_zone, c.tirages[i - 5].indice_zone);
}

TEST(SuppressionZone, ZoneDeContourRenumeroteSaSeuleClasse) {
  cinq_zones c;
  const double* x_spline_b = c.t.formes[1].x;
  c.supprimer(1, false);
  EXPECT_EQ(c.motifs(), (std::vector<int>{2, 7, 6, 8}));
  // The children 2 and 4 inherit -1 from the removed zone. The old zone 3 keeps its parent, zone
  // 2, whose number is now 1.
  EXPECT_EQ(c.parents(), (std::vector<int>{-1, -1, 1, -1}));
  // Outline 0 goes, so the old zone 3 passes from outline 1 to 0. The ellipse and profile indices
  // are 0 in other tables and must not be decreased to -1.
  EXPECT_EQ(c.indices_formes(), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(c.t.formes.size(), 1u);
  EXPECT_EQ(c.t.formes[0].x, x_spline_b);
  EXPECT_TRUE(c.t.formes[0].tourne);
  EXPECT_EQ(c.t.ellipses.size(), 1u);
  // The removed zone's draw keeps (1, 0), the same pair as the draw of the old zone 2. After a
  // removal the indices alone no longer tell such draws apart.
  EXPECT_EQ(c.indices_tirages(), (paires{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST(SuppressionZone, AvecRecursionToutLeSousArbrePart) {
  cinq_zones c;
  // Zones 2 and 4 are children of zone 1, and zone 3 is a grandchild through zone 2, so the
  // removal has to follow more than one level.
  c.supprimer(1, true);
  EXPECT_EQ(c.motifs(), (std::vector<int>{2}));
  EXPECT_TRUE(c.t.formes.empty());
  EXPECT_TRUE(c.t.ellipses.empty());
  EXPECT_TRUE(c.t.shapers.empty());
  EXPECT_EQ(c.tirages[0].indice_zone, 0);
  EXPECT_EQ(c.tirages[5].indice_zone, 0);

  // Removing zone 2 with its descendant 3 leaves zone 4 as zone 2, its draws renumbered.
  cinq_zones d;
  d.supprimer(2, true);
  EXPECT_EQ(d.motifs(), (std::vector<int>{2, 6, 8}));
  EXPECT_EQ(d.parents(), (std::vector<int>{-1, -1, 1}));
  EXPECT_EQ(d.t.formes.size(), 1u);
  EXPECT_TRUE(d.t.ellipses.empty());
  // Two zones before it went, so its number falls by two, from 4 to 2.
  EXPECT_EQ(d.tirages[4].indice_zone, 2);
  EXPECT_EQ(d.tirages[4].indice_forme, 0);
}

TEST(SuppressionZone, DerniereZoneNeChangeRienDAutre) {
  cinq_zones c;
  const std::vector<tirage> avant = c.tirages;
  c.supprimer(4, false);
  EXPECT_EQ(c.motifs(), (std::vector<int>{2, 6, 7, 6}));
  EXPECT_EQ(c.parents(), (std::vector<int>{-1, -1, 1, 2}));
  EXPECT_EQ(c.indices_formes(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_TRUE(c.t.shapers.empty());
  EXPECT_EQ(c.t.formes.size(), 2u);
  // This includes draws 4 and 9, which belonged to the removed zone and still carry index 4, now
  // past the end of the zone table.
  for (std::size_t i = 0; i < avant.size(); ++i) {
    EXPECT_EQ(c.tirages[i].indice_zone, avant[i].indice_zone);
    EXPECT_EQ(c.tirages[i].indice_forme, avant[i].indice_forme);
  }
}

TEST(SuppressionZone, UnParentLaisseAZeroDevientMoinsUn) {
  // A parent decreased to 0 by the renumbering.
  {
    constructeur_liste c;
    c.zone(2, 0, -1).zone(2, 0, -1).zone(2, 0, 1).zone(2, 0, 2);
    std::vector<double> l = c.emballer();
    tables_zones t;
    lire_liste_zones(l.data(), t);
    // No draws are given: a null pointer goes with a count of 0.
    supprimer_zone(t, 0, nullptr, 0, false);
    ASSERT_EQ(t.zones.size(), 3u);
    EXPECT_EQ(t.zones[0].parent, -1);
    // The old zone 2 had parent 1, which renumbering turns into 0 and which is then stored as -1.
    // The next zone's parent goes from 2 to 1 and stays a real parent.
    EXPECT_EQ(t.zones[1].parent, -1);
    EXPECT_EQ(t.zones[2].parent, 1);
    liberer_memoire_zones(t, false);
  }
  // A parent already 0 (cut mode), after the removal of a zone it does not name.
  {
    constructeur_liste c;
    c.zone(2, 0, -1).zone(2, 0, 0).zone(2, 0, 0).zone(2, 0, 2);
    std::vector<double> l = c.emballer();
    tables_zones t;
    lire_liste_zones(l.data(), t);
    supprimer_zone(t, 1, nullptr, 0, false);
    ASSERT_EQ(t.zones.size(), 3u);
    // The old zone 2 had parent 0, which the removal of zone 1 doesn't shift, yet it ends as -1
    // too: a 0 left after a removal becomes -1 whether or not it was decreased.
    EXPECT_EQ(t.zones[1].parent, -1);
    EXPECT_EQ(t.zones[2].parent, 1);
    liberer_memoire_zones(t, false);
  }
}

TEST(SuppressionZone, MotifSansFormeLaisseLesIndicesDeForme) {
  constructeur_liste c;
  c.zone(2, 0, -1).zone(6, 0, -1, {}, {}, spline_a).zone(2, 0, -1).zone(6, 0, -1, {}, {}, spline_b);
  std::vector<double> l = c.emballer();
  tables_zones t;
  lire_liste_zones(l.data(), t);
  std::vector<tirage> tirages(4, tirage{});
  for (int16_t i = 0; i < 4; ++i) {
    tirages[i].motif = static_cast<uint8_t>(t.zones[i].motif);
    tirages[i].indice_zone = i;
    tirages[i].indice_forme = static_cast<int16_t>(t.zones[i].indice_forme);
  }
  // Zone 2 has motif 2 and a shape index of 0, the same number as the first spline's outline.
  // Treating that index as a real one would drop spline_a and shift spline_b to 0.
  supprimer_zone(t, 2, tirages.data(), 4, false);
  ASSERT_EQ(t.zones.size(), 3u);
  EXPECT_EQ(t.zones[1].indice_forme, 0);
  EXPECT_EQ(t.zones[2].indice_forme, 1);
  EXPECT_EQ(t.formes.size(), 2u);
  EXPECT_EQ(tirages[3].indice_zone, 2);
  EXPECT_EQ(tirages[3].indice_forme, 1);
  EXPECT_EQ(tirages[1].indice_forme, 0);
  liberer_memoire_zones(t, false);
}
