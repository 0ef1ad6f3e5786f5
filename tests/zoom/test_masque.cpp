// The ancestor mask on its own: widened boxes, outlines, order kept.
#include <gtest/gtest.h>

#include "parallele/portee_essai.h"
#include "zoom/essai_zones.h"
#include "zoomer_cascade/zoom.h"

namespace {

// A framed zone: its outline's spline and a box given by hand (as a frame clips it).
cascade::zone zone_cadree(essai::zone_essai& e, double x_min, double x_max, double y_min,
                          double y_max, int8_t parent) {
  cascade::zone z;
  z.n_points = static_cast<int32_t>(e.x.size());
  z.x = e.x.data();
  z.y = e.y.data();
  z.coeffs_x.resize(z.n_points - 1);
  z.coeffs_y.resize(z.n_points - 1);
  cascade::coeffs_spline(z.x, z.coeffs_x.data(), z.n_points);
  cascade::coeffs_spline(z.y, z.coeffs_y.data(), z.n_points);
  z.x_min = x_min;
  z.x_max = x_max;
  z.y_min = y_min;
  z.y_max = y_max;
  z.parent = parent;
  return z;
}

cascade::position_tiree position(double x, double y) { return {x, y, 0.1, 0, 0, 0, 0}; }

}  // namespace

TEST(Masque, AncetresEtBordDeLaBoiteElargie) {
  essai::zone_essai grand = essai::cercle(0.0, 0.0, 3.0, 24);
  essai::zone_essai moyen = essai::cercle(1.0, 0.0, 1.5, 24);
  essai::zone_essai petit = essai::cercle(2.0, 0.0, 1.0, 24);
  std::vector<cascade::zone> zones(4);
  // Zone 1's box is clipped at x = 1 by a frame although its outline goes on leftwards.
  zones[1] = zone_cadree(grand, 1.0, 3.0, -3.0, 3.0, -1);
  zones[2] = zone_cadree(moyen, -0.5, 2.5, -1.5, 1.5, 1);
  zones[3] = zone_cadree(petit, 1.0, 3.0, -1.0, 1.0, 2);
  const double r_prec = 0.4, m = r_prec * 0.5;
  cascade::portee_appel portee(essai::reglage_par_defaut());
  std::vector<cascade::liste_positions> listes(4);
  listes[3] = {position(1.0 - m, 0.1),                  // zone 1's widened edge: kept
               position(std::nextafter(1.0 - m, 0.0), 0.2),  // just beyond: dropped
               position(2.4, 0.3),                      // inside all three: kept
               position(2.7, 0.0),                      // outside zone 2's outline
               position(1.5, 0.4)};
  cascade::zoomer_cascade::dans_masque(portee, zones, r_prec, 2, listes[3]);
  ASSERT_EQ(listes[3].size(), 3u);
  EXPECT_EQ(listes[3][0].y, 0.1);
  EXPECT_EQ(listes[3][1].y, 0.3);
  EXPECT_EQ(listes[3][2].y, 0.4);

  listes[2].clear();
  cascade::zoomer_cascade::dans_masque(portee, zones, r_prec, 1, listes[2]);
  EXPECT_TRUE(listes[2].empty());
}
