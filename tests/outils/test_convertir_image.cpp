// convertir_image: the two stretches, the range in a zoom frame and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "aide.h"
#include "hote_local.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;
using outils_test::attendre_refus;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

// Copies the bytes in storage order, column after column, so expectations for a matrix are written
// column by column. The class check does not stop the helper: for another class the failure is
// recorded and the data is still read as uint8.
std::vector<uint8_t> gris(const mxArray* a) {
  EXPECT_TRUE(mxIsUint8(a));
  const uint8_t* d = static_cast<const uint8_t*>(mxGetData(a));
  return std::vector<uint8_t>(d, d + mxGetM(a) * mxGetN(a));
}

using octets_t = std::vector<uint8_t>;

}  // namespace

TEST(ConvertirImage, EtirementCompletSur0a255) {
  module m("convertir_image");
  // The range is 2..4, so the scale is 255 / 2 = 127.5 and the middle value 3 lands exactly on a
  // half, which tells truncation from rounding up.
  auto champ = ligne({2, 4, 3});
  resultat r = appeler_sans_erreur(m, 1, {champ.get()});
  ASSERT_EQ(r.sorties.size(), 1u);
  EXPECT_EQ(mxGetM(r.sorties[0].get()), 1u);
  EXPECT_EQ(mxGetN(r.sorties[0].get()), 3u);
  EXPECT_EQ(gris(r.sorties[0].get()), (octets_t{0, 255, 127}));  // 127.5 truncated

  // A 2 x 3 field keeps its shape and storage order; scale 255 / 5 = 51 exactly.
  auto matrice = doubles(2, 3, {-1, 0, 1, 2, 3, 4});
  r = appeler_sans_erreur(m, 1, {matrice.get()});
  EXPECT_EQ(mxGetM(r.sorties[0].get()), 2u);
  EXPECT_EQ(mxGetN(r.sorties[0].get()), 3u);
  EXPECT_EQ(gris(r.sorties[0].get()), (octets_t{0, 51, 102, 153, 204, 255}));
}

TEST(ConvertirImage, EtirementSurUnIntervalle) {
  module m("convertir_image");
  auto champ = ligne({2, 4, 3});
  struct cas {
    double bas, haut;
    octets_t attendu;
  };
  // Each expected triple follows the field's order 2, 4, 3, hence low level, high level, midpoint.
  // The levels are truncated and reduced modulo 256 before the scale is taken: for {300, 20} the
  // low level is 44, the scale (20 - 44) / (4 - 2) = -12, and the value 3 gives 44 - 12 = 32.
  const cas table[] = {
      {10, 20, {10, 20, 15}},
      {20, 10, {20, 10, 15}},     // reversed stretch
      {300, 20, {44, 20, 32}},    // lo = 300 -> 44, scale -12
      {2.9, 20, {2, 20, 11}},     // lo truncated to 2, scale 9
      {0, -1, {0, 255, 127}},     // hi = -1 -> 255
      {256, 10.99, {0, 10, 5}},   // lo = 256 -> 0, hi = 10
      {-0.5, 1e20, {0, 0, 0}},    // 1e20 is a multiple of 256
      {nan_, 20, {0, 20, 10}},    // a level that is not finite is 0
      {10, -std::numeric_limits<double>::infinity(), {10, 0, 5}},
  };
  for (const cas& c : table) {
    auto bas = scalaire(c.bas);
    auto haut = scalaire(c.haut);
    // Three inputs with one output select the stretch between two levels; the same three inputs
    // with two outputs select the range in a frame.
    resultat r = appeler_sans_erreur(m, 1, {champ.get(), bas.get(), haut.get()});
    ASSERT_EQ(r.sorties.size(), 1u);
    EXPECT_EQ(gris(r.sorties[0].get()), c.attendu) << "bas " << c.bas << " haut " << c.haut;
  }
  // Only the first element of lo and hi counts.
  auto bas = ligne({10, 99});
  // The trailing 99 and 0 would change the bytes if they were read. One level is a row and the
  // other a column, so neither orientation may matter.
  auto haut = colonne({20, 0});
  resultat r = appeler_sans_erreur(m, 1, {champ.get(), bas.get(), haut.get()});
  EXPECT_EQ(gris(r.sorties[0].get()), (octets_t{10, 20, 15}));
}

TEST(ConvertirImage, ChampConstantOuNonNombreDonneDesZeros) {
  module m("convertir_image");
  // Equal values leave a range of zero, by which no finite scale can be computed.
  auto constant = doubles(2, 2, {7, 7, 7, 7});
  auto premier_nan = ligne({nan_, 1, 2});  // the range starts from a non-number
  auto bas = scalaire(100);
  auto haut = scalaire(200);
  for (const mxArray* champ : {constant.get(), premier_nan.get()}) {
    resultat r = appeler_sans_erreur(m, 1, {champ});
    EXPECT_EQ(gris(r.sorties[0].get()), octets_t(mxGetN(champ) * mxGetM(champ), 0));
    // Explicit levels do not change the outcome: the bytes are 0, not the low level 100.
    r = appeler_sans_erreur(m, 1, {champ, bas.get(), haut.get()});
    EXPECT_EQ(gris(r.sorties[0].get()), octets_t(mxGetN(champ) * mxGetM(champ), 0));
  }
}

TEST(ConvertirImage, PlageDansLeCadre) {
  module m("convertir_image");
  // 3 x 4 image: columns 0 and 3 hold the extremes 0 and 255, which the frame
  // (1, 0, 2, 3) must not see.
  auto image = octets(3, 4, {0, 255, 0, 40, 12, 33, 60, 25, 30, 255, 0, 255});
  // In this mode the image is the second input and the expected values depend on it alone; a
  // scalar 0 merely fills the first slot.
  auto ignore = scalaire(0);
  struct cas {
    std::vector<double> cadre;
    bool en_colonne;
    double minimum, maximum;
  };
  // A frame is (first column, first row, nc, nr), counted from zero. (1, 0, 2, 3) covers columns
  // 1..2 and rows 0..2, that is {40, 12, 33} and {60, 25, 30}, hence 12 and 60. If either count is
  // zero, only the starting element is read: (2, 1, 0, 2) gives 25 twice, although row 2 of that
  // column holds 30.
  const cas table[] = {
      {{1, 0, 2, 3}, false, 12, 60},
      {{1, 0, 2, 3}, true, 12, 60},
      {{1.9, 0.5, 2.7, 3.2}, false, 12, 60},  // each value truncated
      {{2, 1, 0, 2}, false, 25, 25},           // nc = 0: element (1, 2) alone
      {{1, 2, 3, 0}, false, 33, 33},           // nr = 0: element (2, 1) alone
      {{2, 1, 0, 3}, false, 25, 25},           // nc = 0: rows past the image are not read
      {{0, 0, 4, 3}, false, 0, 255},           // the whole image
      {{3, 2, 1, 1}, false, 255, 255},         // last element
  };
  for (const cas& c : table) {
    auto cadre = c.en_colonne ? colonne(c.cadre) : ligne(c.cadre);
    resultat r = appeler_sans_erreur(m, 2, {ignore.get(), image.get(), cadre.get()});
    ASSERT_EQ(r.sorties.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(mxGetM(r.sorties[k].get()), 1u);
      EXPECT_EQ(mxGetN(r.sorties[k].get()), 1u);
    }
    // The minimum comes out first, then the maximum, both as doubles although the image holds
    // bytes.
    EXPECT_EQ(valeurs(r.sorties[0].get())[0], c.minimum) << c.cadre[0] << " " << c.cadre[1];
    EXPECT_EQ(valeurs(r.sorties[1].get())[0], c.maximum) << c.cadre[0] << " " << c.cadre[1];
  }
}

TEST(ConvertirImage, RefusDesComptesEtDesEntrees) {
  module m("convertir_image");
  auto champ = ligne({2, 4, 3});
  auto un = scalaire(1);
  // One message serves for every wrong pairing of inputs and outputs. A call with no output is
  // refused too, whereas masquer_image accepts one.
  const char* comptes = "Mauvais nombre d'arguments";
  attendre_refus(m, 0, {champ.get()}, comptes);
  attendre_refus(m, 2, {champ.get()}, comptes);
  attendre_refus(m, 1, {champ.get(), un.get()}, comptes);
  attendre_refus(m, 3, {champ.get(), un.get(), un.get()}, comptes);
  attendre_refus(m, 1, {}, comptes);

  const char* pas_double = "Le champ doit etre une matrice reelle de doubles !";
  auto entier = de_classe(mxINT32_CLASS, 1, 3);
  auto complexe = de_classe(mxDOUBLE_CLASS, 1, 3, true);
  // A real double matrix without elements passes the class check, so it must reach the separate
  // message for an empty field.
  auto vide = doubles(0, 3);
  attendre_refus(m, 1, {entier.get()}, pas_double);
  attendre_refus(m, 1, {complexe.get()}, pas_double);
  attendre_refus(m, 1, {entier.get(), un.get(), un.get()}, pas_double);
  attendre_refus(m, 1, {vide.get()}, "Le champ est vide !");
  attendre_refus(m, 1, {vide.get(), un.get(), un.get()}, "Le champ est vide !");

  const char* niveaux = "Les niveaux de gris doivent etre des doubles reels !";
  auto octet = de_classe(mxUINT8_CLASS, 1, 1);
  auto aucun = doubles(1, 0);
  // The bad level is put once in the low slot and once in the high one, so both must be checked.
  // An empty level has no first element to read.
  attendre_refus(m, 1, {champ.get(), octet.get(), un.get()}, niveaux);
  attendre_refus(m, 1, {champ.get(), un.get(), aucun.get()}, niveaux);
}

TEST(ConvertirImage, RefusDuCadre) {
  module m("convertir_image");
  auto image = octets(3, 4, std::vector<uint8_t>(12, 9));
  auto ignore = scalaire(0);

  // The frame mode wants uint8 where the stretches want doubles; the frame passed with this image
  // is valid, so the image alone causes the refusal.
  auto en_double = doubles(3, 4);
  auto bon_cadre = ligne({1, 0, 2, 3});
  attendre_refus(m, 2, {ignore.get(), en_double.get(), bon_cadre.get()},
                 "L'image doit etre une matrice reelle d'octets (uint8) !");

  const char* forme = "Le cadre du zoom doit avoir quatre parametres !";
  // Four elements are not enough: a 2 x 2 matrix is refused, so the frame must be a row or a
  // column.
  auto carre = doubles(2, 2, {1, 0, 2, 3});
  auto cinq = ligne({1, 0, 2, 3, 0});
  attendre_refus(m, 2, {ignore.get(), image.get(), carre.get()}, forme);
  attendre_refus(m, 2, {ignore.get(), image.get(), cinq.get()}, forme);
  auto entier = de_classe(mxINT32_CLASS, 1, 4);
  attendre_refus(m, 2, {ignore.get(), image.get(), entier.get()},
                 "Le cadre du zoom doit etre fait de doubles reels !");

  const char* dehors = "Le cadre du zoom sort de l'image !";
  // With 3 rows and 4 columns, (1, 0, 4, 1) would need column 1 + 4 - 1 = 4, one past the last.
  // The huge and non-finite values must be refused too, though they do not fit an integer index.
  const std::vector<std::vector<double>> hors_image = {
      {4, 0, 0, 0},     // first column past the last
      {0, 3, 0, 0},     // first row past the last
      {1, 0, 4, 1},     // columns 1..4
      {0, 1, 1, 3},     // rows 1..3
      {-1, 0, 1, 1},    // negative start
      {0, -1.5, 1, 1},
      {nan_, 0, 1, 1},  // not a number
      {0, 0, 1e300, 1},
      {0, 0, 1, std::numeric_limits<double>::infinity()},
  };
  for (const auto& valeurs_cadre : hors_image) {
    auto cadre = ligne(valeurs_cadre);
    attendre_refus(m, 2, {ignore.get(), image.get(), cadre.get()}, dehors);
  }
  // With no element at all, even the frame that starts at (0, 0) with zero counts lies outside.
  auto image_vide = octets(0, 0);
  auto nul = ligne({0, 0, 0, 0});
  attendre_refus(m, 2, {ignore.get(), image_vide.get(), nul.get()}, dehors);
}
