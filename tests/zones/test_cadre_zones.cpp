// Framing of the zones for a zoom: translation in the list being worked on, spline
// boxes clipped to the frame, removal of the zones that miss it with their descendants.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zones/listes_essai.h"

using namespace cascade;
using namespace essai_zones;

namespace {

const std::vector<double> spline_a = {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
const std::vector<double> spline_b = {0.2, -0.2, 0.0, 0.2, 0.0, 0.2, 0.0, 0.0};

// A diamond outline of half-width a around (cx, cy), closed.
std::vector<double> losange_x(double cx, double a) { return {cx + a, cx, cx - a, cx, cx + a}; }
std::vector<double> losange_y(double cy, double a) { return {cy, cy + a, cy, cy - a, cy}; }

struct etendue {
  double x_min, x_max, y_min, y_max;
};

// Extent of the closed spline through the points, sampled finely on every segment.
etendue etendue_echantillonnee(const std::vector<double>& x, const std::vector<double>& y) {
  const int32_t n = static_cast<int32_t>(x.size());
  std::vector<coeffs_segment> cx(n - 1), cy(n - 1);
  coeffs_spline(x.data(), cx.data(), n);
  coeffs_spline(y.data(), cy.data(), n);
  etendue e{1e300, -1e300, 1e300, -1e300};
  for (int32_t s = 0; s < n - 1; ++s)
    for (int k = 0; k <= 2000; ++k) {
      const double t = k / 2000.0;
      const double vx = x[s] + cx[s].b * t + cx[s].c * t * t + cx[s].d * t * t * t;
      const double vy = y[s] + cy[s].b * t + cy[s].c * t * t + cy[s].d * t * t * t;
      e.x_min = std::min(e.x_min, vx);
      e.x_max = std::max(e.x_max, vx);
      e.y_min = std::min(e.y_min, vy);
      e.y_max = std::max(e.y_max, vy);
    }
  return e;
}

std::vector<double> decaler(std::vector<double> v, double d) {
  for (double& a : v) a -= d;
  return v;
}

tirage tirage_de(const zone& z, int16_t i) {
  tirage d{};
  d.motif = static_cast<uint8_t>(z.motif);
  d.angle = static_cast<uint8_t>(z.angle);
  d.code_noyau = static_cast<int16_t>(z.code_noyau);
  d.indice_zone = i;
  d.indice_forme = static_cast<int16_t>(z.indice_forme);
  d.r = 0.1;
  return d;
}

constexpr double x_cadre = 1.0, y_cadre = 2.0, largeur = 4.0, hauteur = 3.0;

}  // namespace

TEST(CadreZones, BoitesTranslateesEtZonesHorsDuCadreRetirees) {
  // 1 inside; 2 across the left edge; 3 wholly to the right with its child 4; 5 inside
  // with its child 6.
  constructeur_liste c;
  c.zone(2, 0, -1)
      .zone(6, 0, -1, losange_x(3.0, 0.5), losange_y(3.5, 0.5), spline_a)
      .zone(7, 0, -1, losange_x(1.0, 0.5), losange_y(3.5, 0.5), {0.5, 0.1, 0.0})
      .zone(8, 0, -1, losange_x(7.0, 0.5), losange_y(3.5, 0.5), {1.0, 0.0})
      .zone(6, 1, 3, losange_x(7.0, 0.25), losange_y(3.5, 0.25), spline_b)
      .zone(6, 0, -1, losange_x(4.0, 0.5), losange_y(3.0, 0.5), spline_b)
      .zone(2, 0, 5, losange_x(4.0, 0.25), losange_y(3.0, 0.25));
  std::vector<double> liste = c.emballer();
  tables_zones t;
  lire_liste_zones(liste.data(), t);
  std::vector<tirage> tirages;
  for (int16_t i = 0; i < 7; ++i) tirages.push_back(tirage_de(t.zones[i], i));

  cadre_zones(t, x_cadre, y_cadre, largeur, hauteur, tirages.data(), 7);

  ASSERT_EQ(t.zones.size(), 5u);
  const std::vector<int> motifs = {2, 6, 7, 6, 2};
  const std::vector<int> parents = {-1, -1, -1, -1, 3};
  const std::vector<double> centres_x = {0.0, 3.0, 1.0, 4.0, 4.0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(static_cast<int32_t>(t.zones[i].motif), motifs[i]) << i;
    EXPECT_EQ(t.zones[i].parent, parents[i]) << i;
  }
  EXPECT_EQ(t.formes.size(), 2u);
  EXPECT_EQ(t.ellipses.size(), 1u);
  EXPECT_TRUE(t.shapers.empty());
  EXPECT_EQ(t.zones[3].indice_forme, 1);
  EXPECT_EQ(tirages[5].indice_zone, 3);
  EXPECT_EQ(tirages[5].indice_forme, 1);
  EXPECT_EQ(tirages[6].indice_zone, 4);
  EXPECT_EQ(tirages[2].indice_zone, 2);

  const zone& base = t.zones[0];
  EXPECT_TRUE(base.coeffs_x.empty());
  EXPECT_EQ(base.x_min, 0.0);
  EXPECT_EQ(base.x_max, largeur);
  EXPECT_EQ(base.y_min, 0.0);
  EXPECT_EQ(base.y_max, hauteur);

  for (int i = 1; i < 5; ++i) {
    const zone& z = t.zones[i];
    const double demi = i == 4 ? 0.25 : 0.5;
    const std::vector<double> xs = decaler(losange_x(centres_x[i], demi), x_cadre);
    const std::vector<double> ys = decaler(losange_y(i == 1 || i == 2 ? 3.5 : 3.0, demi), y_cadre);
    ASSERT_EQ(z.n_points, 5);
    for (int p = 0; p < 5; ++p) {
      EXPECT_EQ(z.x[p], xs[p]) << i;
      EXPECT_EQ(z.y[p], ys[p]) << i;
    }
    EXPECT_EQ(z.coeffs_x.size(), 4u);
    EXPECT_EQ(z.coeffs_y.size(), 4u);
    const etendue e = etendue_echantillonnee(xs, ys);
    const double tolerance = 1e-6;
    EXPECT_LE(z.x_max, std::min(e.x_max, largeur) + tolerance) << i;
    EXPECT_GE(z.x_max, std::min(e.x_max, largeur)) << i;
    EXPECT_LE(z.y_min, e.y_min) << i;
    EXPECT_GE(z.y_min, e.y_min - tolerance) << i;
    EXPECT_LE(z.y_max, e.y_max + tolerance) << i;
    EXPECT_GE(z.y_max, e.y_max) << i;
    if (i == 2) {
      EXPECT_EQ(z.x_min, 0.0);  // across the left edge
    } else {
      EXPECT_LE(z.x_min, e.x_min) << i;
      EXPECT_GE(z.x_min, e.x_min - tolerance) << i;
    }
  }

  // The translated points are those of the list packed afterwards.
  std::vector<double> reemballee(longueur_liste_zones(t));
  ecrire_liste_zones(t, 0, reemballee.data());
  EXPECT_EQ(lire_octets<double>(reemballee, octet_bloc(reemballee, 1) + 8), 3.5 - x_cadre);
  liberer_memoire_zones(t, false);
}

TEST(CadreZones, ContourQuiToucheSeulementLeBordEstRetire) {
  // First coordinates -2, -1, 0, -1, -2: the spline's largest first coordinate is
  // exactly 0, the frame's left edge. Shifted by 0.5 it crosses into the frame.
  const std::vector<double> xs = {-2.0, -1.0, 0.0, -1.0, -2.0};
  const std::vector<double> ys = {1.0, 0.5, 1.0, 1.5, 1.0};
  ASSERT_EQ(etendue_echantillonnee(xs, ys).x_max, 0.0);
  constructeur_liste c;
  c.zone(2, 0, -1).zone(2, 0, -1, xs, ys).zone(1, 0, -1, decaler(xs, -0.5), ys);
  std::vector<double> liste = c.emballer();
  tables_zones t;
  lire_liste_zones(liste.data(), t);
  cadre_zones(t, 0.0, 0.0, largeur, hauteur, nullptr, 0);
  ASSERT_EQ(t.zones.size(), 2u);
  EXPECT_EQ(t.zones[1].motif, motif_impulsion::carre);
  EXPECT_EQ(t.zones[1].x_min, 0.0);
  EXPECT_GT(t.zones[1].x_max, 0.0);
  liberer_memoire_zones(t, false);
}

TEST(CadreZones, LaZoneDeBaseResteEtGardeSonContour) {
  // A base zone carrying an outline (cut mode) lying outside the frame stays, its
  // outline untranslated; a single later zone outside goes.
  constructeur_liste c;
  c.zone(2, 0, -1, losange_x(20.0, 1.0), losange_y(20.0, 1.0))
      .zone(2, 0, 0, losange_x(20.0, 0.5), losange_y(20.0, 0.5));
  std::vector<double> liste = c.emballer();
  tables_zones t;
  lire_liste_zones(liste.data(), t);
  cadre_zones(t, x_cadre, y_cadre, largeur, hauteur, nullptr, 0);
  ASSERT_EQ(t.zones.size(), 1u);
  const zone& base = t.zones[0];
  EXPECT_EQ(base.x[0], 21.0);
  EXPECT_EQ(base.y[1], 21.0);
  EXPECT_TRUE(base.coeffs_x.empty());
  EXPECT_EQ(base.x_min, 0.0);
  EXPECT_EQ(base.x_max, largeur);
  EXPECT_EQ(base.y_min, 0.0);
  EXPECT_EQ(base.y_max, hauteur);
  liberer_memoire_zones(t, false);
}
