// The closed spline: coefficients, derivative roots, running bounds, cubic roots and
// the point-in-outline test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "spline/spline.h"

using namespace cascade;

namespace {

double valeur(coeffs_segment s, double debut, double t) {
  return ((s.d * t + s.c) * t + s.b) * t + debut;
}
double pente_fin(coeffs_segment s) { return s.b + 2.0 * s.c + 3.0 * s.d; }

std::vector<coeffs_segment> spline_de(const std::vector<double>& v) {
  std::vector<coeffs_segment> c(v.size() > 1 ? v.size() - 1 : 0);
  coeffs_spline(v.data(), c.data(), static_cast<int32_t>(v.size()));
  return c;
}

// A closed outline with its two coefficient arrays.
struct contour {
  std::vector<double> xs, ys;
  std::vector<coeffs_segment> cx, cy;
  contour(std::vector<double> x, std::vector<double> y)
      : xs(std::move(x)), ys(std::move(y)), cx(spline_de(xs)), cy(spline_de(ys)) {}
  int16_t contient(double px, double py) const {
    return appartient_forme(cx.data(), cy.data(), xs.data(), ys.data(),
                            static_cast<int32_t>(xs.size()), px, py);
  }
};

const contour losange({1, 0, -1, 0, 1}, {0, 1, 0, -1, 0});

}  // namespace

TEST(CoeffsSpline, CasDeReference) {
  struct cas {
    std::vector<double> valeurs;
    std::vector<coeffs_segment> attendus;
  };
  const std::vector<cas> table = {
      {{0, 1, 2, 3, 4}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {{0, 1, 4, 9}, {{3, -5, 3}, {2, 1, 0}, {4, 4, -3}}},
      {{2.5, 2.5, 2.5, 2.5, 2.5, 2.5}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const cas& c : table) {
    const auto s = spline_de(c.valeurs);
    ASSERT_EQ(s.size(), c.attendus.size());
    for (size_t k = 0; k < s.size(); ++k) {
      EXPECT_NEAR(s[k].b, c.attendus[k].b, 1e-12) << "segment " << k;
      EXPECT_NEAR(s[k].c, c.attendus[k].c, 1e-12) << "segment " << k;
      EXPECT_NEAR(s[k].d, c.attendus[k].d, 1e-12) << "segment " << k;
    }
  }
}

TEST(CoeffsSpline, InterpoleEtGardeUneTangenteContinue) {
  const std::vector<double> v = {0.3, -1.2, 4.0, 2.2, 0.7, -0.5, 3.1, 0.3};
  const auto s = spline_de(v);
  for (size_t k = 0; k < s.size(); ++k) {
    EXPECT_EQ(valeur(s[k], v[k], 0.0), v[k]);
    EXPECT_NEAR(valeur(s[k], v[k], 1.0), v[k + 1], 1e-12) << "segment " << k;
  }
  for (size_t k = 0; k + 1 < s.size(); ++k)
    EXPECT_NEAR(pente_fin(s[k]), s[k + 1].b, 1e-12) << "point " << k + 1;
  // The last point repeats the first: the averaged end tangents close the curve smoothly.
  EXPECT_NEAR(pente_fin(s.back()), s.front().b, 1e-12);
}

TEST(CoeffsSpline, ReproduitUneCubiqueLoinDesExtremites) {
  // x = k³: before the end tangents are averaged the system is exact; the inner
  // segments 1 and 2 keep exact tangents 3, 12, 27, so they are (1 + t)³ and (2 + t)³.
  const auto s = spline_de({0, 1, 8, 27, 64});
  EXPECT_NEAR(s[1].b, 3, 1e-12);
  EXPECT_NEAR(s[1].c, 3, 1e-12);
  EXPECT_NEAR(s[1].d, 1, 1e-12);
  EXPECT_NEAR(s[2].b, 12, 1e-12);
  EXPECT_NEAR(s[2].c, 6, 1e-12);
  EXPECT_NEAR(s[2].d, 1, 1e-12);
  EXPECT_NEAR(s[0].b, 24, 1e-12);  // (0 + 48) / 2
}

TEST(CoeffsSpline, TangentesDuLosange) {
  const std::vector<double> attendues = {8.0 / 3, -1.0 / 3, -4.0 / 3, -1.0 / 3, 8.0 / 3};
  const auto& s = losange.cy;
  for (size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k].b, attendues[k], 1e-12) << k;
  EXPECT_NEAR(pente_fin(s.back()), attendues.back(), 1e-12);
}

TEST(CoeffsSpline, PeuDePoints) {
  // Fewer than three points: straight chords, nothing read past the values.
  const auto deux = spline_de({1.5, -0.5});
  ASSERT_EQ(deux.size(), 1u);
  EXPECT_EQ(deux[0].b, -2.0);
  EXPECT_EQ(deux[0].c, 0.0);
  EXPECT_EQ(deux[0].d, 0.0);
  EXPECT_TRUE(spline_de({7.0}).empty());
  // Three points make the system singular: the coefficients are not finite.
  const auto trois = spline_de({0, 1, 0});
  EXPECT_FALSE(std::isfinite(trois[0].b) && std::isfinite(trois[1].b));
}

TEST(RacinesDerivee, CompteEtValeurs) {
  double r[2];
  // 3t² - 3 (d = 1, b = -3): roots -1, 1.
  ASSERT_EQ(racines_derivee({-3, 0, 1}, r), 2);
  EXPECT_DOUBLE_EQ(r[0], -1.0);
  EXPECT_DOUBLE_EQ(r[1], 1.0);
  // 3t² + 3: none.
  EXPECT_EQ(racines_derivee({3, 0, 1}, r), 0);
  // 3(t - 0.5)² = 3t² - 3t + 0.75: a double root.
  ASSERT_EQ(racines_derivee({0.75, -1.5, 1}, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 0.5);
  // d = 0: the leading coefficient is 3e-12 (the near root suffers cancellation).
  ASSERT_EQ(racines_derivee({-1, 1, 0}, r), 2);
  EXPECT_NEAR(r[1], 0.5, 1e-4);
  EXPECT_LT(r[0], -1e10);
}

TEST(Bornes, LosangeDepasseSesPoints) {
  double mini = 0, maxi = 0;
  for (size_t k = 0; k < losange.cy.size(); ++k)
    bornes(losange.cy[k], losange.ys[k], &mini, &maxi);
  EXPECT_NEAR(mini, -1.026, 1e-3);
  EXPECT_NEAR(maxi, 1.026, 1e-3);
  // The extremes are where the derivative vanishes: segment 0 near t = 0.845, 3 near 0.155.
  double r[2];
  const int32_t n0 = racines_derivee(losange.cy[0], r);
  bool trouve = false;
  for (int32_t k = 0; k < n0; ++k)
    if (std::fabs(r[k] - 0.845) < 1e-3) trouve = valeur(losange.cy[0], 0.0, r[k]) == maxi;
  EXPECT_TRUE(trouve);
}

TEST(Bornes, ExtremeAUnPointCompteParLesExtremites) {
  // Tips of a symmetric diamond at points: the derivative roots of both neighbours fall
  // a rounding step outside [0, 1], so only the end values find the first-axis minimum.
  const contour l({0.8, 0.4, 0, 0.4, 0.8}, {0.4, 0.8, 0.4, 0, 0.4});
  double mini = 1e12, maxi = -1e12;
  double mini_racines = 1e12, maxi_racines = -1e12;
  for (size_t k = 0; k < l.cx.size(); ++k) {
    bornes(l.cx[k], l.xs[k], &mini, &maxi);
    double r[2];
    const int32_t n = racines_derivee(l.cx[k], r);
    for (int32_t j = 0; j < n; ++j) {
      if (r[j] < 0 || r[j] > 1) continue;
      mini_racines = std::fmin(mini_racines, valeur(l.cx[k], l.xs[k], r[j]));
      maxi_racines = std::fmax(maxi_racines, valeur(l.cx[k], l.xs[k], r[j]));
    }
  }
  EXPECT_EQ(mini_racines, 0.8);  // the roots alone miss the tip at 0
  EXPECT_NEAR(maxi_racines, 0.8, 1e-15);
  EXPECT_NEAR(mini, 0.0, 1e-15);
  EXPECT_LE(mini, 0.0);
  EXPECT_GE(maxi, maxi_racines);
  EXPECT_NEAR(maxi, 0.8, 1e-15);
}

TEST(Bornes, SegmentsDroitsDonnentLaCorde) {
  // Whether the single root is t = 0 (|b| <= 1/12), absent (b > 1/12) or far outside
  // (b < -1/12), the box is the chord's.
  for (double b : {0.05, -0.05, 0.0, 0.5, 2.0, -0.5, -3.0}) {
    double mini = 1e12, maxi = -1e12;
    bornes({b, 0, 0}, 1.25, &mini, &maxi);
    EXPECT_EQ(mini, std::fmin(1.25, 1.25 + b)) << "b = " << b;
    EXPECT_EQ(maxi, std::fmax(1.25, 1.25 + b)) << "b = " << b;
  }
}

TEST(Bornes, SansExtremeInterieurLesBoutsSuffisent) {
  // t³ + t: monotone, no derivative root; seeds already holding both ends stay put.
  double mini = -0.5, maxi = 3.0;
  bornes({1, 0, 1}, 0.0, &mini, &maxi);
  EXPECT_EQ(mini, -0.5);
  EXPECT_EQ(maxi, 3.0);
  // Only the extreme inside [0, 1] widens beyond the ends: -(t - 0.5)² + 0.25 peaks at 0.25.
  mini = 0.0, maxi = 0.0;
  bornes({1, -1, 0}, 0.0, &mini, &maxi);
  EXPECT_NEAR(maxi, 0.25, 1e-9);
  EXPECT_EQ(mini, 0.0);
}

TEST(Cbrt, SigneEtPuissance) {
  struct cas { double x, attendu; };
  for (const cas& c : std::vector<cas>{{27, 3}, {-8, -2}, {0, 0}, {1, 1}, {-1, -1}})
    EXPECT_NEAR(cascade::cbrt(c.x), c.attendu, 1e-14) << c.x;
  EXPECT_EQ(cascade::cbrt(5.0), std::pow(5.0, 0.3333333333333333));
  EXPECT_EQ(cascade::cbrt(-5.0), -cascade::cbrt(5.0));
}

TEST(Racines, ExemplesEtRacinesVerifiees) {
  struct cas {
    double decalage;
    coeffs_segment s;
    int32_t n;
    std::vector<double> attendues;
  };
  const std::vector<cas> table = {
      {-1, {0, 0, 1}, 1, {1}},
      {0, {-1, 0, 1}, 3, {1, -1, 0}},
      {0, {0, 0, 1}, 2, {0, 0}},
      {-0.5, {1, 0, 0}, 1, {0.5}},
      {6, {-11, 6, -1}, 3, {}},  // -(t-1)(t-2)(t-3): roots checked by substitution
  };
  for (const cas& c : table) {
    double r[3];
    ASSERT_EQ(racines(c.decalage, c.s, r), c.n);
    for (size_t k = 0; k < c.attendues.size(); ++k) EXPECT_NEAR(r[k], c.attendues[k], 1e-7);
    for (int32_t k = 0; k < c.n; ++k) {
      const double t = r[k];
      if (std::fabs(t) < 100) {
        EXPECT_NEAR(valeur(c.s, c.decalage, t), 0.0, 1e-7) << "root " << t;
      }
    }
  }
}

// racines_dans_segment against racines filtered to [0, 1], bit for bit and in order,
// over cubics of every branch: random ones of many magnitudes, straight and quadratic
// segments (d = 0), near tangencies, non-finite shifts, and the segments of a turned
// diamond swept column by column as the spline kernel sees them.
TEST(RacinesDansSegment, MemesRacinesQueRacinesFiltrees) {
  struct essai {
    double decalage;
    coeffs_segment s;
  };
  std::vector<essai> essais;
  std::mt19937_64 g(20261218);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  auto grandeur = [&] { return U(g) * std::pow(10.0, 4.0 * U(g)); };
  for (int k = 0; k < 200000; ++k) {
    coeffs_segment s{grandeur(), grandeur(), grandeur()};
    if (k % 7 == 0) s.d = 0.0;
    if (k % 11 == 0) s.c = 0.0;
    essais.push_back({grandeur(), s});
    // A shift near the value at an extreme of the cubic: Δ about 0.
    double t_ext[2];
    const int32_t n_ext = racines_derivee(s, t_ext);
    for (int32_t e = 0; e < n_ext; ++e) {
      const double v = -valeur(s, 0.0, t_ext[e]);
      essais.push_back({v, s});
      essais.push_back({std::nextafter(v, 1e300), s});
      essais.push_back({v * (1 + 1e-9), s});
    }
  }
  const double infini = std::numeric_limits<double>::infinity();
  for (double d : {std::nan(""), infini, -infini, 0.0, -0.0, 1e-300, 1e300})
    for (const coeffs_segment& s : {coeffs_segment{1, 0, 0}, coeffs_segment{-1, 0, 1},
                                    coeffs_segment{0, 0, 0}, coeffs_segment{1e-300, 0, 1e-300}})
      essais.push_back({d, s});
  {
    std::vector<double> x = {0.3, 0, -0.3, 0, 0.3}, y = {0, 0.3, 0, -0.3, 0};
    std::vector<double> xt(5), yt(5);
    std::vector<coeffs_segment> cx(4);
    for (int a = 0; a < 500; ++a) {
      const double theta = 0.0125663706143592 * a;
      for (int m = 0; m < 5; ++m) {
        xt[m] = x[m] * std::cos(theta) + y[m] * std::sin(theta);
        yt[m] = y[m] * std::cos(theta) - x[m] * std::sin(theta);
      }
      coeffs_spline(xt.data(), cx.data(), 5);
      for (int i = 0; i <= 200; ++i)
        for (int m = 0; m < 4; ++m) essais.push_back({xt[m] - (-0.5 + 0.005 * i), cx[m]});
    }
  }

  int64_t par_branche[4] = {0, 0, 0, 0};
  int64_t gardees = 0, ecartees = 0;
  for (const essai& e : essais) {
    double toutes[3], attendues[3], obtenues[3];
    const int32_t n = racines(e.decalage, e.s, toutes);
    ++par_branche[n];
    int32_t n_attendues = 0;
    for (int32_t k = 0; k < n; ++k)
      if (toutes[k] >= 0.0 && toutes[k] <= 1.0) attendues[n_attendues++] = toutes[k];
    const int32_t n_obtenues = racines_dans_segment(e.decalage, e.s, obtenues);
    ASSERT_EQ(n_obtenues, n_attendues) << e.decalage << " " << e.s.b << " " << e.s.c << " "
                                       << e.s.d;
    ASSERT_EQ(std::memcmp(obtenues, attendues, sizeof(double) * n_attendues), 0)
        << e.decalage << " " << e.s.b << " " << e.s.c << " " << e.s.d;
    gardees += n_attendues;
    ecartees += n - n_attendues;
  }
  // Every branch and both outcomes were met.
  EXPECT_GT(par_branche[1], 1000);
  EXPECT_GT(par_branche[2], 10);
  EXPECT_GT(par_branche[3], 1000);
  EXPECT_GT(gardees, 10000);
  EXPECT_GT(ecartees, 10000);
}

TEST(AppartientForme, PointsDuLosange) {
  struct cas { double x, y; int16_t dedans; };
  const std::vector<cas> table = {
      {0.1, 0.2, 1}, {-0.4, 0.1, 1}, {0.5, 0.9, 1},  // the bulge beyond the points
      {2, 0.3, 0},   {0.3, 1.5, 0},  {0.3, -2, 0},   // below: two crossings
  };
  for (const cas& c : table) EXPECT_EQ(losange.contient(c.x, c.y), c.dedans) << c.x << ", " << c.y;
}

TEST(AppartientForme, BombementEnX05) {
  // Where the first coordinate is 0.5 on segment 0, the second is about 0.98.
  double r[3];
  const int32_t n = racines(losange.xs[0] - 0.5, losange.cx[0], r);
  int dans = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (r[k] < 0 || r[k] > 1) continue;
    ++dans;
    EXPECT_NEAR(valeur(losange.cy[0], losange.ys[0], r[k]), 0.98, 0.01);
  }
  EXPECT_EQ(dans, 1);
  EXPECT_EQ(losange.contient(0.5, 0.97), 1);
  EXPECT_EQ(losange.contient(0.5, 0.995), 0);
}

TEST(AppartientForme, MoinsDeDeuxPointsEstDehors) {
  const double x = 0, y = 0;
  EXPECT_EQ(appartient_forme(nullptr, nullptr, &x, &y, 1, 0.0, 0.0), 0);
}
