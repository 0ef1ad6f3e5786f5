// Outline preparation: polygon edges with the horizontal-edge tilt, spline tables,
// the turned scratch pair and the release.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "champ/formes.h"
#include "tirages/constantes.h"
#include "modes_essai.h"

using namespace cascade;

namespace {

// A record over its own point arrays.
struct contour {
  std::vector<double> x, y;
  forme f;
  contour(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys)) {
    f.n_points = static_cast<int32_t>(x.size());
    f.x = x.data();
    f.y = y.data();
  }
};

}  // namespace

TEST(CalculAretes, TriangleAvecAreteHorizontale) {
  contour t({0, 0.3, -0.3}, {-0.3, 0.3, 0.3});
  parametres_formes(essai::motif(5), 0, t.f);
  ASSERT_EQ(t.f.aretes.size(), 3u);
  const auto& a = t.f.aretes;
  // Point 1 is lowered, in the caller's array: edge 1 is horizontal.
  EXPECT_EQ(t.y[1], 0.3 - 1e-12);
  EXPECT_EQ(t.y[0], -0.3);
  EXPECT_EQ(t.y[2], 0.3);
  // Edge 0 used point 1 before its lowering; edge 2 (closing) sees point 0 unchanged.
  EXPECT_EQ(a[0].pente, (0.3 - -0.3) / (0.3 - 0.0));
  EXPECT_NEAR(a[0].pente, 2.0, 1e-15);
  EXPECT_NEAR(a[2].pente, -2.0, 1e-15);
  for (int k : {0, 2}) {
    EXPECT_NEAR(a[k].ordonnee, -0.3, 1e-15) << k;
    EXPECT_EQ(a[k].y_min, -0.3) << k;
    EXPECT_EQ(a[k].y_max, 0.3) << k;
  }
  EXPECT_EQ(a[1].pente, (0.3 - (0.3 - 1e-12)) / (-0.3 - 0.3));
  EXPECT_NEAR(a[1].pente, -1.67e-12, 0.01e-12);
  EXPECT_EQ(a[1].y_min, 0.3 - 1e-12);
  EXPECT_EQ(a[1].y_max, 0.3);
  // Every edge's line passes through its start point as stored after its step.
  EXPECT_EQ(a[1].ordonnee, t.y[1] - a[1].pente * t.x[1]);
  EXPECT_FALSE(t.f.tourne);
  EXPECT_TRUE(t.f.x_tourne.empty());
}

TEST(CalculAretes, AreteVerticaleEtPointsRepetes) {
  contour c({0.2, 0.2, -0.1, -0.1}, {-0.1, 0.3, 0.4, 0.4});
  parametres_formes(essai::motif(5), 0, c.f);
  const auto& a = c.f.aretes;
  EXPECT_EQ(a[0].pente, 1e12);
  EXPECT_EQ(a[0].ordonnee, -0.1 - 1e12 * 0.2);
  // Two identical points: a vertical edge, its start lowered, a range 1e-12 wide.
  EXPECT_EQ(a[2].pente, 1e12);
  EXPECT_EQ(a[2].y_max - a[2].y_min, 0.4 - (0.4 - 1e-12));
  EXPECT_EQ(c.y[2], 0.4 - 1e-12);
}

TEST(ParametresFormes, PolygoneTournantTravailleSurLaCopie) {
  contour c({0, 0.3, -0.3}, {-0.3, 0.3, 0.3});
  parametres_formes(essai::motif(5), 1, c.f);
  EXPECT_TRUE(c.f.tourne);
  ASSERT_EQ(c.f.x_tourne.size(), 3u);
  ASSERT_EQ(c.f.y_tourne.size(), 3u);
  ASSERT_EQ(c.f.aretes.size(), 3u);
  tourner_forme(c.f, 0.0);
  calcul_aretes(c.f, c.f.aretes.data());
  EXPECT_EQ(c.y[1], 0.3);  // the caller's points are untouched
  EXPECT_EQ(c.f.y_tourne[1], 0.3 - 1e-12);
  EXPECT_NEAR(c.f.aretes[0].pente, 2.0, 1e-15);
  liberer_forme(c.f, essai::motif(5));
  EXPECT_FALSE(c.f.tourne);
  EXPECT_TRUE(c.f.x_tourne.empty() && c.f.y_tourne.empty() && c.f.aretes.empty());
  EXPECT_EQ(c.f.x, c.x.data());
}

TEST(ParametresFormes, SplineFixeEtTournante) {
  contour c({0.3, 0, -0.3, 0.3}, {0, 0.3, 0, 0});
  parametres_formes(essai::motif(6), 0, c.f);
  ASSERT_EQ(c.f.coeffs_x.size(), 3u);
  ASSERT_EQ(c.f.coeffs_y.size(), 3u);
  EXPECT_EQ(sizeof(coeffs_segment) * c.f.coeffs_x.size(), 72u);
  std::vector<coeffs_segment> attendus(3);
  coeffs_spline(c.x.data(), attendus.data(), 4);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c.f.coeffs_x[k].b, attendus[k].b);
    EXPECT_EQ(c.f.coeffs_x[k].d, attendus[k].d);
  }
  EXPECT_TRUE(c.f.aretes.empty());
  liberer_forme(c.f, essai::motif(6));
  EXPECT_TRUE(c.f.coeffs_x.empty() && c.f.coeffs_y.empty());

  parametres_formes(essai::motif(6), 1, c.f);
  EXPECT_TRUE(c.f.tourne);
  EXPECT_EQ(c.f.x_tourne.size(), 4u);
}

TEST(TournerForme, SensHoraire) {
  contour c({0.25, 0}, {0, 0.25});
  parametres_formes(essai::motif(5), 1, c.f);
  const double theta = pi_decimal / 2;
  tourner_forme(c.f, theta);
  // Clockwise: (0.25, 0) goes to (0, -0.25), (0, 0.25) to (0.25, 0).
  EXPECT_NEAR(c.f.x_tourne[0], 0.0, 1e-15);
  EXPECT_NEAR(c.f.y_tourne[0], -0.25, 1e-15);
  EXPECT_NEAR(c.f.x_tourne[1], 0.25, 1e-15);
  EXPECT_NEAR(c.f.y_tourne[1], 0.0, 1e-15);
  for (int m = 0; m < 2; ++m)
    EXPECT_NEAR(std::hypot(c.f.x_tourne[m], c.f.y_tourne[m]), 0.25, 1e-15);
}
