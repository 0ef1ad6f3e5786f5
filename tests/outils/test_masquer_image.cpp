// masquer_image: the masked sub-image over the outline's clipped box, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tirages/constantes.h"
#include "aide.h"
#include "hote_local.h"
#include "spline/spline.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;
using outils_test::attendre_refus;

namespace {

// The 5 x 6 image whose element (i, j) is 10·i + j + 1.
tableau image_5x6() {
  // Storage is column-major with 5 rows, so element (2, 3) sits at 2 + 5 * 3 = 17 and holds 24. No
  // element is 0, which keeps a masked element distinct from a kept one.
  std::vector<double> v(30);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 5; ++i) v[i + 5 * j] = 10 * i + j + 1;
  return doubles(5, 6, v);
}

// An N x 2 outline from its points.
tableau forme(const std::vector<std::pair<double, double>>& points) {
  // The first column holds all the first coordinates and the second all the others: with N points,
  // point k occupies v[k] and v[k + N].
  std::vector<double> v(2 * points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    v[k] = points[k].first;
    v[k + points.size()] = points[k].second;
  }
  return doubles(points.size(), 2, v);
}

// The first coordinate runs along the image's rows and the second along its columns. The first
// point is repeated at the end to close the outline.
const std::vector<std::pair<double, double>> quadrilatere = {
    {3.2, 0.6}, {4.3, 2.7}, {2.6, 4.4}, {0.7, 2.4}, {3.2, 0.6}};

}  // namespace

TEST(MasquerImage, QuadrilatereSurImage5x6) {
  module m("masquer_image");
  auto contour = forme(quadrilatere);
  auto image = image_5x6();
  for (int nlhs : {0, 1}) {  // the result goes to slot 0 even when none is asked for
    resultat r = appeler_sans_erreur(m, nlhs, {contour.get(), image.get()});
    ASSERT_EQ(r.sorties.size(), 1u);
    const mxArray* s = r.sorties[0].get();
    ASSERT_EQ(mxGetM(s), 5u);
    ASSERT_EQ(mxGetN(s), 5u);  // column 5 dropped
    // Written row by row as the matrix reads, while the output is stored by columns, hence the
    // index i + 5 * j below. A kept element retains its image value, such as 10 * 2 + 1 + 1 = 22
    // at (2, 1).
    const double attendu[5][5] = {{0, 0, 0, 0, 0},
                                  {0, 0, 13, 14, 0},
                                  {0, 22, 23, 24, 25},
                                  {0, 32, 33, 34, 35},
                                  {0, 42, 43, 44, 0}};
    const std::vector<double> v = valeurs(s);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) EXPECT_EQ(v[i + 5 * j], attendu[i][j]) << i << ", " << j;
  }
}

TEST(MasquerImage, BoiteHorsImage) {
  module m("masquer_image");
  auto image = image_5x6();
  struct cas {
    std::vector<std::pair<double, double>> points;
    std::size_t lignes, colonnes;
  };
  // The two sides do not behave alike: a box before the origin still yields one element, while a
  // box past the last row yields none but keeps its column count.
  const cas table[] = {
      // Wholly at negative coordinates: the single node (0, 0), outside.
      {{{-3, -3}, {-2, -4}, {-1, -3}, {-2, -2}, {-3, -3}}, 1, 1},
      // Wholly beyond the last row: no row.
      {{{7, 1}, {8, 2}, {7, 3}, {6, 2}, {7, 1}}, 0, 3},
  };
  for (const cas& c : table) {
    auto contour = forme(c.points);
    resultat r = appeler_sans_erreur(m, 1, {contour.get(), image.get()});
    ASSERT_EQ(r.sorties.size(), 1u);
    EXPECT_EQ(mxGetM(r.sorties[0].get()), c.lignes) << c.points[0].first;
    EXPECT_EQ(mxGetN(r.sorties[0].get()), c.colonnes) << c.points[0].first;
    // The image holds 1 at node (0, 0), so a zero there shows the mask at work. The 0 x 3 result
    // has no value to compare, and its dimensions alone are checked.
    for (double v : valeurs(r.sorties[0].get())) EXPECT_EQ(v, 0.0);
  }
  auto contour = forme(quadrilatere);
  auto vide = doubles(0, 0);
  resultat r = appeler_sans_erreur(m, 1, {contour.get(), vide.get()});
  // The product leaves open which dimension of the result is zero.
  EXPECT_EQ(mxGetM(r.sorties[0].get()) * mxGetN(r.sorties[0].get()), 0u);
}

TEST(MasquerImage, ContourAChevalSurLeBord) {
  // The diamond of radius 2 centred on node (0, 0): only existing elements are read, and
  // each kept one is inside the outline by the shared test.
  module m("masquer_image");
  auto image = image_5x6();
  const std::vector<std::pair<double, double>> losange = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}};
  auto contour = forme(losange);
  resultat r = appeler_sans_erreur(m, 1, {contour.get(), image.get()});
  const mxArray* s = r.sorties[0].get();
  ASSERT_EQ(mxGetM(s), 3u);  // rows 0..2 (the curve bulges past 2)
  ASSERT_EQ(mxGetN(s), 3u);
  // The same five points as the outline above, split by coordinate for the spline code; five
  // points make four segments.
  const std::vector<double> xs = {2, 0, -2, 0, 2}, ys = {0, 2, 0, -2, 0};
  std::vector<cascade::coeffs_segment> cx(4), cy(4);
  cascade::coeffs_spline(xs.data(), cx.data(), 5);
  cascade::coeffs_spline(ys.data(), cy.data(), 5);
  const std::vector<double> v = valeurs(s);
  int dedans = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const bool interieur = cascade::appartient_forme(cx.data(), cy.data(), xs.data(), ys.data(), 5, i, j) != 0;
      dedans += interieur;
      // The clipped box starts at node (0, 0), so output and image indices agree; only the stride
      // differs, 3 rows here against 5 in the image.
      EXPECT_EQ(v[i + 3 * j], interieur ? 10 * i + j + 1 : 0.0) << i << ", " << j;
    }
  // Requires at least four nodes inside, so that the comparison cannot pass on an output made only
  // of zeros.
  EXPECT_GT(dedans, 3);
  EXPECT_EQ(v[0], 1.0);  // node (0, 0) is inside
}

TEST(MasquerImage, Refus) {
  module m("masquer_image");
  auto contour = forme(quadrilatere);
  auto image = image_5x6();
  attendre_refus(m, 1, {contour.get()}, "Il faut deux entrees !");
  attendre_refus(m, 1, {contour.get(), image.get(), image.get()}, "Il faut deux entrees !");
  attendre_refus(m, 2, {contour.get(), image.get()}, "Il faut au maximum une sortie !");

  const char* invalide = "La matrice des points de la forme est invalide !";
  auto trois_points = forme({{3.2, 0.6}, {4.3, 2.7}, {2.6, 4.4}});  // non-finite spline
  auto deux_points = forme({{3.2, 0.6}, {4.3, 2.7}});
  // Five rows are enough for an outline, so the third column is what makes this matrix invalid.
  auto trois_colonnes = doubles(5, 3);
  auto entiers = de_classe(mxINT32_CLASS, 5, 2);
  auto complexe = de_classe(mxDOUBLE_CLASS, 5, 2, true);
  for (const mxArray* f : {trois_points.get(), deux_points.get(), trois_colonnes.get(), entiers.get(),
                           complexe.get()}) {
    attendre_refus(m, 1, {f, image.get()}, invalide);
  }

  // Checked right after the matrix's shape, before the image.
  const double nan_ = std::numeric_limits<double>::quiet_NaN();
  const double inf_ = std::numeric_limits<double>::infinity();
  // This image is of a refused class as well, so getting the outline's message proves which check
  // comes first.
  auto octets_image = de_classe(mxUINT8_CLASS, 5, 6);
  for (double v : {nan_, inf_, -inf_}) {
    // Only the second coordinate of one point is spoilt; the matrix keeps a valid shape and class.
    auto non_fini = forme({{3.2, 0.6}, {4.3, v}, {2.6, 4.4}, {0.7, 2.4}, {3.2, 0.6}});
    attendre_refus(m, 1, {non_fini.get(), octets_image.get()},
                   "Le contour contient des points non finis (NaN ou Inf) !");
  }

  const char* pas_double = "L'image doit etre une matrice reelle de doubles !";
  auto octets_ = de_classe(mxUINT8_CLASS, 5, 6);
  // Single precision is refused like the other classes rather than converted.
  auto simple = de_classe(mxSINGLE_CLASS, 5, 6);
  auto image_complexe = de_classe(mxDOUBLE_CLASS, 5, 6, true);
  for (const mxArray* im : {octets_.get(), simple.get(), image_complexe.get()}) {
    attendre_refus(m, 1, {contour.get(), im}, pas_double);
  }
}

TEST(MasquerImage, EtoileNoeudParNoeud) {
  // A wavy closed outline of 13 points over a 40 x 50 image whose element k holds k + 1:
  // each element of the box is kept exactly when the shared point-in-outline test puts
  // its node inside.
  module m("masquer_image");
  const std::size_t M = 40, P = 50;
  std::vector<double> pixels(M * P);
  // Each value names its own position: subtracting 1 gives the storage index back, and no pixel
  // can be mistaken for a masked zero.
  for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = 1.0 + static_cast<double>(k);
  auto image = doubles(M, P, pixels);
  std::vector<std::pair<double, double>> points;
  for (int k = 0; k < 12; ++k) {
    // The points stand 30 degrees apart with radii alternating between 14 and 20, which makes the
    // outline wavy.
    const double a = cascade::deux_pi_decimal * k / 12.0, rayon = 14.0 + 6.0 * (k % 2);
    points.push_back({20.3 + rayon * std::cos(a), 24.7 + rayon * std::sin(a)});
  }
  // Copying the first point closes the outline exactly; computing it again at a full turn could
  // differ by rounding.
  points.push_back(points[0]);
  auto contour = forme(points);
  resultat r = appeler_sans_erreur(m, 1, {contour.get(), image.get()});
  const mxArray* s = r.sorties[0].get();
  const std::size_t lignes = mxGetM(s), colonnes = mxGetN(s);
  ASSERT_GE(lignes, 30u);
  ASSERT_GE(colonnes, 30u);
  const std::vector<double> v = valeurs(s);
  // The box origin, from the first kept element's own image index.
  std::size_t premier = 0;
  while (premier < v.size() && v[premier] == 0.0) ++premier;
  // Must stop the test here, since the next line reads v[premier], which does not exist if
  // everything was masked.
  ASSERT_LT(premier, v.size());
  const std::size_t k = static_cast<std::size_t>(v[premier]) - 1;
  // Both indices are column-major but with different strides, M for the image and lignes for the
  // box. If the first kept value were 412 at output position 8 with 35 rows, k = 411 would be
  // image node (11, 10) and output node (8, 0), so the box would start at (3, 10).
  const std::size_t i0 = k % M - premier % lignes, j0 = k / M - premier / lignes;

  std::vector<double> xs, ys;
  for (const auto& p : points) {
    xs.push_back(p.first);
    ys.push_back(p.second);
  }
  const int32_t n = static_cast<int32_t>(points.size());
  std::vector<cascade::coeffs_segment> cx(n - 1), cy(n - 1);
  cascade::coeffs_spline(xs.data(), cx.data(), n);
  cascade::coeffs_spline(ys.data(), cy.data(), n);
  std::size_t dedans = 0;
  for (std::size_t j = 0; j < colonnes; ++j)
    for (std::size_t l = 0; l < lignes; ++l) {
      // Moves the output position back to image coordinates, in which the outline's points are
      // given.
      const std::size_t i = i0 + l, c = j0 + j;
      const bool interieur =
          cascade::appartient_forme(cx.data(), cy.data(), xs.data(), ys.data(), n,
                                    static_cast<double>(i), static_cast<double>(c)) != 0;
      dedans += interieur;
      EXPECT_EQ(v[l + lignes * j], interieur ? pixels[i + M * c] : 0.0) << i << ", " << c;
    }
  // A lower bound on the nodes kept, so that agreement on a nearly empty mask does not count as
  // success.
  EXPECT_GT(dedans, 300u);
}
