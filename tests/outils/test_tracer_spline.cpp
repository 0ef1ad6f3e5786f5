// tracer_spline: the sampled curve, the sampling count and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "aide.h"
#include "hote_local.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;
using outils_test::attendre_refus;

namespace {

tableau forme(const std::vector<std::pair<double, double>>& points) {
  std::vector<double> v(2 * points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    v[k] = points[k].first;
    v[k + points.size()] = points[k].second;
  }
  return doubles(points.size(), 2, v);
}

const std::vector<std::pair<double, double>> losange = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
const double nan_ = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(TracerSpline, LosangeDeuxPointsParSegment) {
  module m("tracer_spline");
  auto contour = forme(losange);
  auto k = scalaire(2);
  resultat r = appeler_sans_erreur(m, 0, {contour.get(), k.get()});
  ASSERT_EQ(r.sorties.size(), 1u);
  const mxArray* s = r.sorties[0].get();
  ASSERT_EQ(mxGetM(s), 9u);
  ASSERT_EQ(mxGetN(s), 2u);
  const double attendu[9][2] = {{1, 0},          {11.0 / 16, 7.0 / 8},   {0, 1},
                                {-11.0 / 16, 5.0 / 8}, {-1, 0},          {-11.0 / 16, -5.0 / 8},
                                {0, -1},         {11.0 / 16, -7.0 / 8},  {1, 0}};
  const std::vector<double> v = valeurs(s);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(v[i], attendu[i][0], 1e-12) << "ligne " << i;
    EXPECT_NEAR(v[i + 9], attendu[i][1], 1e-12) << "ligne " << i;
  }
  // Rows 0, 2, 4, 6 are the points themselves (t = 0); the last repeats row 0.
  for (int i : {0, 2, 4, 6, 8}) {
    EXPECT_EQ(v[i], losange[i / 2].first);
    EXPECT_EQ(v[i + 9], losange[i / 2].second);
  }
}

TEST(TracerSpline, NombreDePointsParSegment) {
  module m("tracer_spline");
  // An open outline: with k = 1 the last row is the first point, not the last one.
  const std::vector<std::pair<double, double>> ouvert = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto contour = forme(ouvert);
  struct cas {
    tableau entree;
    std::size_t k;
  };
  std::vector<cas> table;
  table.push_back({scalaire(2.9), 2});
  table.push_back({ligne({3, 99}), 3});  // only the first element counts
  table.push_back({scalaire(1), 1});
  table.push_back({scalaire(0), 1});
  table.push_back({scalaire(-3), 1});
  table.push_back({scalaire(nan_), 1});
  table.push_back({doubles(0, 0), 1});                   // empty: k = 1
  table.push_back({de_classe(mxUINT8_CLASS, 0, 1), 1});  // empty of any class
  for (const cas& c : table) {
    resultat r = appeler_sans_erreur(m, 1, {contour.get(), c.entree.get()});
    ASSERT_EQ(r.sorties.size(), 1u);
    const std::size_t lignes = 3 * c.k + 1;
    ASSERT_EQ(mxGetM(r.sorties[0].get()), lignes);
    const std::vector<double> v = valeurs(r.sorties[0].get());
    for (std::size_t p = 0; p < 3; ++p) {  // rows p·k are the points
      EXPECT_EQ(v[p * c.k], ouvert[p].first);
      EXPECT_EQ(v[p * c.k + lignes], ouvert[p].second);
    }
    EXPECT_EQ(v[lignes - 1], 0.0);
    EXPECT_EQ(v[2 * lignes - 1], 0.0);
  }
}

TEST(TracerSpline, ContoursQuiNeFontPasDeCourbe) {
  // Three points make the spline system singular; a point that is not finite spreads
  // through every coefficient. Both are refused after the matrix's shape, before the
  // sampling count.
  module m("tracer_spline");
  auto octet = octets(1, 1, {5});
  const double inf_ = std::numeric_limits<double>::infinity();
  struct cas {
    std::vector<std::pair<double, double>> points;
    const char* message;
  };
  const cas table[] = {
      {{{0, 0}, {1, 0}, {0, 1}}, "Un contour de spline doit avoir au moins 4 points !"},
      {{{1, 0}, {0, nan_}, {-1, 0}, {0, -1}, {1, 0}}, "Le contour contient des points non finis (NaN ou Inf) !"},
      {{{1, 0}, {0, 1}, {-inf_, 0}, {0, -1}, {1, 0}}, "Le contour contient des points non finis (NaN ou Inf) !"},
      {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {inf_, 0}}, "Le contour contient des points non finis (NaN ou Inf) !"},
  };
  for (const cas& c : table) {
    auto contour = forme(c.points);
    attendre_refus(m, 1, {contour.get(), octet.get()}, c.message);
  }
  // Four points, the fewest that make a curve: every sample is finite.
  auto quatre = forme({{0, 0}, {1, 0}, {0, 1}, {0, 0}});
  auto k = scalaire(4);
  resultat r = appeler_sans_erreur(m, 1, {quatre.get(), k.get()});
  ASSERT_EQ(r.sorties.size(), 1u);
  ASSERT_EQ(mxGetM(r.sorties[0].get()), 13u);
  for (double v : valeurs(r.sorties[0].get())) EXPECT_TRUE(std::isfinite(v));
}

TEST(TracerSpline, Refus) {
  module m("tracer_spline");
  auto contour = forme(losange);
  auto k = scalaire(2);
  attendre_refus(m, 1, {contour.get()}, "Il faut deux entrees !");
  attendre_refus(m, 1, {contour.get(), k.get(), k.get()}, "Il faut deux entrees !");
  attendre_refus(m, 2, {contour.get(), k.get()}, "Il faut au maximum une sortie !");

  const char* invalide = "La matrice des points de la forme est invalide !";
  auto deux_points = forme({{0, 0}, {1, 1}});
  auto trois_colonnes = doubles(5, 3);
  auto entiers = de_classe(mxINT32_CLASS, 5, 2);
  for (const mxArray* f : {deux_points.get(), trois_colonnes.get(), entiers.get()}) {
    attendre_refus(m, 1, {f, k.get()}, invalide);
  }

  auto octet = octets(1, 1, {5});
  attendre_refus(m, 1, {contour.get(), octet.get()},
                 "Le nombre de points par segment doit etre un double reel !");
  // Four segments: k·4 + 1 rows must fit a signed 32-bit count.
  const char* trop = "Le nombre de points par segment est trop grand !";
  for (double v : {536870912.0, 2147483647.0, 1e10, std::numeric_limits<double>::infinity()}) {
    auto grand = scalaire(v);
    attendre_refus(m, 1, {contour.get(), grand.get()}, trop);
  }
}
