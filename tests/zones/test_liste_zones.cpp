// The zone list format: block lengths and byte offsets, unpacking into the tables,
// packing back, release, and the output array made for the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hote_local.h"
#include "zones/listes_essai.h"
#include "modes_essai.h"

using namespace cascade;
using namespace essai_zones;

namespace {

// A rectangle given as 5 points, the last repeating the first, so the outline is closed by its
// data. First coordinates run from 0.2 to 0.8, second ones from 0.2 to 0.7.
const std::vector<double> contour_zone_x = {0.2, 0.8, 0.8, 0.2, 0.2};
const std::vector<double> contour_zone_y = {0.2, 0.2, 0.7, 0.7, 0.2};
// A closed spline pulse outline of 5 points and a polygon without horizontal edge.
const std::vector<double> spline_impulsion = {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
// Three first coordinates, then three second ones: -0.3, 0.2 and 0.25 all differ. A fixed polygon
// with two equal neighbours there would be altered in the list while it is read, and the
// byte-for-byte round trip on liste_complete would fail.
const std::vector<double> triangle = {0.0, 0.3, -0.3, -0.3, 0.2, 0.25};

// Every motif, angle flags, nested parents, a vide zone and the three laws.
constructeur_liste liste_complete() {
  constructeur_liste c;
  // The last zone's polygon turns, and its first edge is horizontal (0.3 at both ends). The round
  // trip still expects unchanged bytes, so a turning polygon must not have a point lowered in the
  // list as a fixed one has.
  c.zone(3, 0, -1)
      .zone(6, 1, -1, contour_zone_x, contour_zone_y, spline_impulsion)
      .zone(7, 0, 1, {0.3, 0.5, 0.5, 0.3}, {0.3, 0.3, 0.5, 0.3}, {0.5, 0.2, 0.7})
      .zone(5, 0, 2, {0.35, 0.45, 0.4}, {0.35, 0.35, 0.45}, triangle,
            loi{type_de_loi::puissance_uniforme, 1.5, 0.0, 3.0})
      .zone(8, 0, 1, {0.6, 0.7, 0.7, 0.6}, {0.3, 0.3, 0.4, 0.3}, {1.0, 0.5, 0.0}, loi_standard(), 1)
      .zone(1, 1, -1, {0.1, 0.15, 0.1}, {0.8, 0.85, 0.9}, {},
            loi{type_de_loi::constante, 0.25, 0.0, 1.0})
      .zone(5, 1, 5, {0.1, 0.12, 0.11}, {0.8, 0.82, 0.85}, {0.0, 0.3, -0.3, 0.3, 0.3, -0.3});
  return c;
}

}  // namespace

TEST(ListeZones, LongueursParMotif) {
  struct cas {
    int32_t motif;
    std::vector<double> donnees;
    std::size_t longueur;
  };
  const std::vector<double> spline_4 = {0.3, -0.3, 0.0, 0.3, 0.0, 0.0, 0.3, 0.0};
  // The constant 7 is 1 double of list header, 1 of block header, 1 for motif, angle, code and
  // data count, and 4 for the law. The zones have no outline, so just the shape data adds to it: 2
  // doubles per point for motifs 5 and 6, one per value for motifs 7 and 8.
  const std::vector<cas> tous = {
      {2, {}, 7},
      {6, spline_4, 7 + 2 * 4},
      {6, spline_impulsion, 7 + 2 * 5},
      {5, triangle, 7 + 2 * 3},
      {7, {0.5, 0.1, 0.2}, 7 + 3},
      {8, {1.0, 0.6, 0.2, 0.0}, 7 + 4},
  };
  for (const cas& c : tous) {
    constructeur_liste liste;
    liste.zone(c.motif, 0, -1, {}, {}, c.donnees);
    const std::vector<double> octets = liste.emballer();
    // An assertion that stops the test, because the byte reads below rely on the length being
    // right.
    ASSERT_EQ(octets.size(), c.longueur) << "motif " << c.motif;
    // The block length counts the whole block in doubles, its own first double included, but not
    // the list header: 14 for the 4-point spline in a list of 15.
    EXPECT_EQ(lire_octets<int32_t>(octets, 8), static_cast<int32_t>(c.longueur - 1));
    // The data count is in doubles and not in points: 8 for a 4-point outline.
    EXPECT_EQ(lire_octets<int32_t>(octets, 20), static_cast<int32_t>(c.donnees.size()));
  }
}

TEST(ListeZones, OctetsAuxPositionsDuFormat) {
  // Base zone of a turning spline pulse with 4 points, then a disc zone with an outline.
  const std::vector<double> spline_4 = {0.3, -0.3, 0.0, 0.3, 0.0, 0.0, 0.3, 0.0};
  constructeur_liste c;
  c.zone(6, 1, -1, {}, {}, spline_4, loi{type_de_loi::log_normale, -0.25, 0.5, 4.0})
      .zone(2, 0, 0, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {},
            loi{type_de_loi::constante, 0.75, 0.0, 9.0}, 1);
  // The 7 is the shaper count, stored as given: neither zone here is a shaper, and the header
  // still carries 7 at byte 4.
  const std::vector<double> l = c.emballer(7);
  // Header 1; block 0 is 1 + 0 points + 1 + 8 data + 4 law = 14; block 1 is 1 + 2·3 points + 1 + 0
  // data + 4 law = 12.
  ASSERT_EQ(l.size(), 1u + 14u + 12u);
  // The header's first four bytes count zones, outlines, ellipses and profiles. The single spline
  // gives 1 outline; the disc adds to none of the three shape counts.
  EXPECT_EQ(lire_octets<uint8_t>(l, 0), 2);
  EXPECT_EQ(lire_octets<uint8_t>(l, 1), 1);
  EXPECT_EQ(lire_octets<uint8_t>(l, 2), 0);
  EXPECT_EQ(lire_octets<uint8_t>(l, 3), 0);
  EXPECT_EQ(lire_octets<int32_t>(l, 4), 7);
  // Block 0 at byte 8.
  EXPECT_EQ(lire_octets<int32_t>(l, 8), 14);
  EXPECT_EQ(lire_octets<uint16_t>(l, 12), 0);
  EXPECT_EQ(lire_octets<int8_t>(l, 14), -1);
  EXPECT_EQ(lire_octets<uint8_t>(l, 15), 0);
  EXPECT_EQ(lire_octets<uint8_t>(l, 16), 6);
  EXPECT_EQ(lire_octets<uint8_t>(l, 17), 1);
  EXPECT_EQ(lire_octets<uint16_t>(l, 18), 6);
  EXPECT_EQ(lire_octets<int32_t>(l, 20), 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(lire_octets<double>(l, 24 + 8 * k), spline_4[k]);
  // The law starts right after the shape data, at 24 + 8·8 = 88. Its type is stored as a double,
  // followed by its two parameters and the density.
  EXPECT_EQ(lire_octets<double>(l, 88), 1.0);
  EXPECT_EQ(lire_octets<double>(l, 96), -0.25);
  EXPECT_EQ(lire_octets<double>(l, 104), 0.5);
  EXPECT_EQ(lire_octets<double>(l, 112), 4.0);
  // Block 1 at byte 8 + 14·8 = 120: 3 points, no shape data.
  EXPECT_EQ(lire_octets<int32_t>(l, 120), 12);
  EXPECT_EQ(lire_octets<uint16_t>(l, 124), 3);
  EXPECT_EQ(lire_octets<int8_t>(l, 126), 0);
  EXPECT_EQ(lire_octets<uint8_t>(l, 127), 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lire_octets<double>(l, 128 + 8 * k), 1.0 + k);
    EXPECT_EQ(lire_octets<double>(l, 152 + 8 * k), 4.0 + k);
  }
  // The motif follows both coordinate arrays: 120 + 8 + 2·3·8 = 176. With no shape data the law
  // comes 8 bytes later, at 184.
  EXPECT_EQ(lire_octets<uint8_t>(l, 176), 2);
  EXPECT_EQ(lire_octets<uint8_t>(l, 177), 0);
  EXPECT_EQ(lire_octets<uint16_t>(l, 178), 2);
  EXPECT_EQ(lire_octets<int32_t>(l, 180), 0);
  EXPECT_EQ(lire_octets<double>(l, 184), 3.0);
  EXPECT_EQ(lire_octets<double>(l, 192), 0.75);
  EXPECT_EQ(lire_octets<double>(l, 208), 9.0);
}

TEST(ListeZones, LectureDonneLesTablesQuiPointentDansLaListe) {
  const std::vector<double> origine = liste_complete().emballer(1);
  // The tables keep pointers into this buffer, so it must outlive them and must not be resized
  // while they are in use. The untouched original serves for the comparisons below.
  std::vector<double> copie = origine;
  tables_zones t;
  ASSERT_EQ(lire_liste_zones(copie.data(), t), 7);
  ASSERT_EQ(t.formes.size(), 3u);
  ASSERT_EQ(t.ellipses.size(), 1u);
  ASSERT_EQ(t.shapers.size(), 1u);

  const std::vector<int32_t> motifs = {3, 6, 7, 5, 8, 1, 5};
  const std::vector<int32_t> codes = {3, 6, 7, 5, 8, 1, 5};
  // Each index counts within its own table: motifs 5 and 6 share the outlines (0, 1, 2 for zones
  // 1, 3 and 6), while the ellipse and the profile both start at 0. Motifs without shape data get
  // 0, so the index means nothing without the motif.
  const std::vector<int32_t> indices = {0, 0, 0, 1, 0, 0, 2};
  const std::vector<int8_t> parents = {-1, -1, 1, 2, 1, -1, 5};
  for (int i = 0; i < 7; ++i) {
    const zone& z = t.zones[i];
    EXPECT_EQ(static_cast<int32_t>(z.motif), motifs[i]) << i;
    EXPECT_EQ(static_cast<int32_t>(z.code_noyau), codes[i]) << i;
    EXPECT_EQ(z.indice_forme, indices[i]) << i;
    EXPECT_EQ(z.parent, parents[i]) << i;
    // The outline points lie right after the block's first double.
    const double* bloc = copie.data() + octet_bloc(copie, i) / 8;
    // This holds for zone 0 as well: with no outline points, both pointers still designate the
    // double after the block's first one.
    EXPECT_EQ(z.x, bloc + 1) << i;
    EXPECT_EQ(z.y, bloc + 1 + z.n_points) << i;
  }
  EXPECT_EQ(t.zones[1].angle, 1);
  EXPECT_EQ(t.zones[4].vide, 1);
  EXPECT_EQ(t.zones[3].loi.type_loi, type_de_loi::puissance_uniforme);
  EXPECT_EQ(t.zones[3].loi.a, 1.5);
  EXPECT_EQ(t.zones[3].loi.densite, 3.0);
  EXPECT_EQ(t.zones[5].loi.type_loi, type_de_loi::constante);
  EXPECT_EQ(t.zones[1].n_points, 5);
  EXPECT_EQ(t.zones[1].x[2], 0.8);

  // Outline records point into the list and are prepared by their zone's motif and flag.
  const forme& spline = t.formes[0];
  EXPECT_EQ(spline.n_points, 5);
  // The byte offset divided by 8 gives the motif double; the shape data starts one double further,
  // first coordinates before second ones.
  EXPECT_EQ(spline.x, copie.data() + octet_motif(copie, 1) / 8 + 1);
  EXPECT_EQ(spline.y, spline.x + 5);
  EXPECT_TRUE(spline.tourne);
  EXPECT_EQ(spline.x_tourne.size(), 5u);
  // One set of coefficients per segment: 5 points of a closed outline make 4 segments.
  EXPECT_EQ(spline.coeffs_x.size(), 4u);
  const forme& polygone = t.formes[1];
  EXPECT_FALSE(polygone.tourne);
  // Three points give three edges, so the edge from the last point back to the first is included;
  // a polygon doesn't repeat its first point.
  ASSERT_EQ(polygone.aretes.size(), 3u);
  // The slope is second over first coordinate, from point (0.0, -0.3) to (0.3, 0.2). It is written
  // as the same operations on the same literals so that exact equality can hold.
  EXPECT_EQ(polygone.aretes[0].pente, (0.2 - -0.3) / (0.3 - 0.0));
  EXPECT_TRUE(t.formes[2].tourne);
  EXPECT_EQ(t.formes[2].aretes.size(), 3u);

  const ellipse& e = t.ellipses[0];
  EXPECT_EQ(e.demi_grand_axe, 0.5);
  EXPECT_EQ(e.distance_foyer, 0.2);
  EXPECT_EQ(e.angle_ellipse, 0.7);
  EXPECT_EQ(t.shapers[0].n_valeurs, 3);
  EXPECT_EQ(t.shapers[0].valeurs, copie.data() + octet_motif(copie, 4) / 8 + 1);

  // Packing the unchanged tables gives back the same bytes.
  std::vector<double> reemballee(longueur_liste_zones(t), -1.0);
  ASSERT_EQ(reemballee.size(), origine.size());
  // The shaper count must be passed again, with the 1 used when packing the original, or the
  // headers would differ.
  ecrire_liste_zones(t, 1, reemballee.data());
  EXPECT_EQ(std::memcmp(reemballee.data(), origine.data(), 8 * origine.size()), 0);

  liberer_memoire_zones(t, false);
  EXPECT_TRUE(t.zones.empty());
  EXPECT_TRUE(t.formes.empty());
  EXPECT_TRUE(t.ellipses.empty());
  EXPECT_TRUE(t.shapers.empty());
  // Nothing that points into the list was touched.
  EXPECT_EQ(std::memcmp(copie.data(), origine.data(), 8 * origine.size()), 0);
}

TEST(ListeZones, TablesAbsentesEtLiberationQuiGardeLesFormes) {
  constructeur_liste seule;
  seule.zone(2, 0, -1);
  std::vector<double> l = seule.emballer();
  tables_zones t;
  ASSERT_EQ(lire_liste_zones(l.data(), t), 1);
  EXPECT_TRUE(t.formes.empty());
  EXPECT_TRUE(t.ellipses.empty());
  EXPECT_TRUE(t.shapers.empty());
  EXPECT_EQ(t.zones[0].indice_forme, 0);
  liberer_memoire_zones(t, false);
  EXPECT_TRUE(t.zones.empty());

  // The simulation keeps its own outline record: only its derived arrays go.
  std::vector<double> complete = liste_complete().emballer();
  ASSERT_EQ(lire_liste_zones(complete.data(), t), 7);
  // With true the outline records stay in their table, but their edges, coefficients and turned
  // points are emptied; the zones go in both cases.
  liberer_memoire_zones(t, true);
  ASSERT_EQ(t.formes.size(), 3u);
  for (const forme& f : t.formes) {
    EXPECT_TRUE(f.aretes.empty());
    EXPECT_TRUE(f.coeffs_x.empty());
    EXPECT_TRUE(f.x_tourne.empty());
  }
  EXPECT_TRUE(t.zones.empty());
}

TEST(ListeZones, PolygoneFixeRemetSonAreteHorizontaleAbaisseeDansLaListe) {
  // A fixed polygon's horizontal edge lowers its start point in the list being read,
  // and that value reaches the list packed afterwards.
  const std::vector<double> triangle_plat = {0.0, 0.3, -0.3, -0.3, 0.3, 0.3};
  constructeur_liste c;
  c.zone(5, 0, -1, {}, {}, triangle_plat);
  const std::vector<double> origine = c.emballer();
  std::vector<double> copie = origine;
  tables_zones t;
  lire_liste_zones(copie.data(), t);
  std::vector<double> reemballee(longueur_liste_zones(t));
  ecrire_liste_zones(t, 0, reemballee.data());
  // Byte of the second coordinate of point 1: past the motif double, three first coordinates and
  // one second coordinate. Here that is 16 + 8 + 24 + 8 = 56. Point 1 starts the horizontal edge
  // from (0.3, 0.3) to (-0.3, 0.3).
  const std::size_t y1 = octet_motif(origine, 0) + 8 + 8 * 3 + 8;
  EXPECT_EQ(lire_octets<double>(origine, y1), 0.3);
  EXPECT_EQ(lire_octets<double>(reemballee, y1), 0.3 - 1e-12);
  liberer_memoire_zones(t, false);
}

TEST(ListeZones, TableauDeSortiePourLHote) {
  const std::size_t avant = hote_local::tableaux_vivants();
  tables_zones vides;
  double* donnees = nullptr;
  {
    // The inner scope destroys the call and its outputs before the final count of live arrays.
    hote_local::appel_local hote(2);
    construire_liste_zones(vides, 3, hote, 1, &donnees);
    const mxArray* sortie = hote.sorties[1].get();
    ASSERT_NE(sortie, nullptr);
    // Empty tables still give a 1 by 1 array: the header alone, with its four counts at zero and
    // the shaper count 3.
    EXPECT_EQ(mxGetM(sortie), 1u);
    EXPECT_EQ(mxGetN(sortie), 1u);
    // The returned pointer is the output array's own data, so it is usable only as long as that
    // array lives.
    EXPECT_EQ(donnees, mxGetPr(sortie));
    const std::vector<double> entete = hote_local::valeurs(sortie);
    EXPECT_EQ(lire_octets<uint32_t>(entete, 0), 0u);
    EXPECT_EQ(lire_octets<int32_t>(entete, 4), 3);
  }

  constructeur_liste c = liste_complete();
  const std::vector<double> attendue = c.emballer(2);
  {
    hote_local::appel_local hote(1);
    construire_liste_zones(c.tables, 2, hote, 0, &donnees);
    const mxArray* sortie = hote.sorties[0].get();
    EXPECT_EQ(mxGetM(sortie), 1u);
    ASSERT_EQ(mxGetN(sortie), attendue.size());
    EXPECT_EQ(std::memcmp(donnees, attendue.data(), 8 * attendue.size()), 0);
  }
  EXPECT_EQ(hote_local::tableaux_vivants(), avant);
}
