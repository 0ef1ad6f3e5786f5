// Draw records from positions: angles first for every draw, then the law's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "parallele/portee_essai.h"
#include "tirages/constantes.h"
#include "alea/alea.h"
#include "alea/flux_reference.h"
#include "lois/lois.h"
#include "tirages/multiplieurs.h"
#include "modes_essai.h"
#include "alea/generateur_essai.h"

namespace {
// Every test in this group draws from this one shared generator, so state left by one test,
// including a cached Gaussian, can reach the next. That is why each test reseeds it before
// drawing.
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace cascade;
using essai::gaussienne_reference;
using essai::uniforme;

namespace {

// Takes the pending Gaussian, if there is one, so the next randn starts a fresh pair. Call it
// before rand_init: a leftover value would otherwise serve as the first Gaussian and shift the
// whole sequence against the reference.
void vider_cache() {
  if (rand_valeur_disponible(alea)) randn(alea);
}

// Builds positions whose values change with k, so a record copied from the wrong index shows up.
// For k = 3 the entries are 0.3, 0.85, 0.23, then 3, 4, 6, 7.
std::vector<position_tiree> positions_essai(int32_t n) {
  std::vector<position_tiree> p;
  for (int32_t k = 0; k < n; ++k)
    p.push_back({0.1 * k, 1.0 - 0.05 * k, 0.2 + 0.01 * k, k, k + 1, 2 * k, 2 * k + 1});
  return p;
}


}  // namespace

TEST(Multiplieurs, SixiemeDoubleEnOrdreNatif) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const std::vector<position_tiree> p = positions_essai(1);
  tirage t{};
  rand_init(alea, 1u);
  tirer_multiplieurs(portee, alea, p.data(), 1, &t, loi{type_de_loi::constante, 0.5, 0.0, 1.0}, essai::motif(5),
                     1, essai::noyau(5), 1, 2);
  unsigned char octets[8];
  // Byte 40 is where the sixth 8-byte slot starts, after the five doubles x, y, r, theta and W.
  // Copying bytes checks the packed layout itself, which the field reads below cannot do.
  std::memcpy(octets, reinterpret_cast<const unsigned char*>(&t) + 40, 8);
  // Low byte first: 5 and 1 for the pattern and the angle flag, then 5, 2 and 1 for kernel code,
  // zone and shape. The zone is stored before the shape although the call passes the shape (1)
  // before the zone (2). The expected bytes hold on a little-endian machine only.
  const unsigned char attendu[8] = {0x05, 0x01, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(octets, attendu, 8), 0);
  EXPECT_EQ(t.motif, 5);
  EXPECT_EQ(t.angle, 1);
  EXPECT_EQ(t.code_noyau, 5);
  EXPECT_EQ(t.indice_zone, 2);
  EXPECT_EQ(t.indice_forme, 1);
}

TEST(Multiplieurs, AnglesPuisLoiPuissanceDUneUniforme) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const int32_t n = 40;
  const std::vector<position_tiree> p = positions_essai(n);
  std::vector<tirage> t(n);
  const double Temp = 2.5;
  rand_init(alea, 314u);
  tirer_multiplieurs(portee, alea, p.data(), n, t.data(), loi{type_de_loi::puissance_uniforme, Temp, 0.0, 1.0},
                     essai::motif(1), 1, essai::noyau(1), 0, 0);
  // A second Mersenne Twister with the same seed replays the stream. It must be advanced in
  // exactly the order the code under test draws, so the loop below takes one uniform per draw and
  // leaves the law's values for a later loop.
  std::mt19937 g(314u);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(t[k].x, p[k].x);
    EXPECT_EQ(t[k].y, p[k].y);
    EXPECT_EQ(t[k].r, p[k].r);
    EXPECT_EQ(t[k].theta, uniforme(g) * cascade::deux_pi_decimal);
    EXPECT_GE(t[k].theta, 0.0);
    EXPECT_LT(t[k].theta, 2 * M_PI);
    EXPECT_EQ(t[k].motif, 1);
    EXPECT_EQ(t[k].angle, 1);
    EXPECT_EQ(t[k].code_noyau, 1);
    EXPECT_EQ(t[k].indice_zone, 0);
    EXPECT_EQ(t[k].indice_forme, 0);
  }
  // Since E[U^T] = 1/(T + 1), this factor gives W a mean of 1. With T = 2.5, q = 3.5^0.4, about
  // 1.65, and W stays below 3.5.
  const double q = std::pow(Temp + 1.0, 1.0 / Temp);
  for (int32_t k = 0; k < n; ++k) {
    const double U = uniforme(g);
    // Exact equality pins the order of operations, the scaling coming before the power. The
    // expanded form on the next line rounds differently and so needs a tolerance.
    EXPECT_EQ(t[k].W, std::pow(q * U, Temp));
    EXPECT_NEAR(t[k].W, (Temp + 1.0) * std::pow(U, Temp), 1e-12);
  }
  // The next value agrees only if the call consumed as much of the stream as the reference did: n
  // angles and n law values, no more.
  EXPECT_EQ(randu(alea), uniforme(g));
}

TEST(Multiplieurs, TempUnDonneDeuxFoisLUniforme) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const std::vector<position_tiree> p = positions_essai(10);
  std::vector<tirage> t(10);
  rand_init(alea, 8u);
  tirer_multiplieurs(portee, alea, p.data(), 10, t.data(), loi{type_de_loi::puissance_uniforme, 1.0, 0.0, 1.0},
                     essai::motif(2), 0, essai::noyau(2), 0, 0);
  std::mt19937 g(8u);
  for (int k = 0; k < 10; ++k) uniforme(g);
  // With T = 1, q = (1 + 1)^1 = 2 and the power is the identity, so the comparison can be exact.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(t[k].W, 2.0 * uniforme(g));
}

TEST(Multiplieurs, LogNormaleAvecLeCacheGaussienPartage) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  // Odd on purpose: 25 Gaussians need 13 pairs, which leaves one value over for the cache checks
  // at the end.
  const int32_t n = 25;
  const std::vector<position_tiree> p = positions_essai(n);
  std::vector<tirage> t(n);
  const double mu = -0.2, sigma2 = 0.3;
  vider_cache();
  rand_init(alea, 77u);
  tirer_multiplieurs(portee, alea, p.data(), n, t.data(), loi{type_de_loi::log_normale, mu, sigma2, 1.0},
                     essai::motif(2), 0, essai::noyau(2), 0, 0);
  std::mt19937 g(77u);
  for (int32_t k = 0; k < n; ++k) EXPECT_EQ(t[k].theta, uniforme(g) * cascade::deux_pi_decimal);
  gaussienne_reference G{g};
  const double s = std::sqrt(sigma2);
  for (int32_t k = 0; k < n; ++k) EXPECT_EQ(t[k].W, std::exp(mu + s * G())) << k;
  // An odd count leaves the second value of the last pair cached for the next run.
  EXPECT_TRUE(rand_valeur_disponible(alea));
  // The reference also holds the second value of its 13th pair, so both sides return it without
  // drawing again.
  EXPECT_EQ(randn(alea), G());
}

TEST(Multiplieurs, SigmaNulleConsommeQuandMemeUneGaussienneParTirage) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const int32_t n = 6;
  const std::vector<position_tiree> p = positions_essai(n);
  std::vector<tirage> t(n);
  vider_cache();
  rand_init(alea, 3u);
  tirer_multiplieurs(portee, alea, p.data(), n, t.data(), loi{type_de_loi::log_normale, 0.7, 0.0, 1.0},
                     essai::motif(7), 0, essai::noyau(7), 0, 0);
  // A zero variance reduces the exponent to mu + 0·G, which is exactly 0.7 whatever the Gaussian.
  for (const tirage& d : t) EXPECT_EQ(d.W, std::exp(0.7));
  std::mt19937 g(3u);
  for (int k = 0; k < n; ++k) uniforme(g);
  gaussienne_reference G{g};
  // The results are discarded; the calls only move g past the three pairs, so that the final
  // uniform lines up with the shared generator.
  for (int k = 0; k < n; ++k) G();
  EXPECT_FALSE(rand_valeur_disponible(alea));  // six values: three whole pairs
  EXPECT_EQ(randu(alea), uniforme(g));
}

TEST(Multiplieurs, ConstanteSansTirageEtLoiInconnueSansMultiplieur) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const int32_t n = 5;
  const std::vector<position_tiree> p = positions_essai(n);
  for (int32_t type : {3, 5}) {
    std::vector<tirage> t(n);
    // A sentinel that shows whether W was written: type 3 must replace it with its first
    // parameter, 0.25, while type 5 must leave it alone yet still fill the other fields.
    for (tirage& d : t) d.W = -7.0;
    rand_init(alea, 11u);
    tirer_multiplieurs(portee, alea, p.data(), n, t.data(), loi{essai::type_loi(type), 0.25, 9.0, 1.0},
                       essai::motif(3), 0, essai::noyau(3), 0, 4);
    for (const tirage& d : t) {
      EXPECT_EQ(d.W, type == 3 ? 0.25 : -7.0);
      EXPECT_EQ(d.indice_zone, 4);
    }
    std::mt19937 g(11u);
    for (int k = 0; k < n; ++k) uniforme(g);
    // Only the n angles were drawn for either type, so the stream resumes right after them.
    EXPECT_EQ(randu(alea), uniforme(g)) << "law " << type;
  }
}

namespace {

// Law 4's Y from its two words, written from the textbook form of the Chambers-Mallows-
// Stuck method for S_alpha(1, beta, 0) with beta = -1, scaled to ln E[W^q] =
// C·(q^alpha - q)/(alpha - 1) (C·q·ln q at alpha = 1); each uniform (word + 1/2)·2^-32.
double y_log_stable(double alpha, double C, uint32_t mot_v, uint32_t mot_e) {
  const double pi = std::acos(-1.0), beta = -1.0;
  // The half-word offset keeps V strictly inside (-pi/2, pi/2) and the uniform below strictly
  // inside (0, 1), so cos(V) is not zero and the logarithm is finite.
  const double V = pi * (std::ldexp(mot_v + 0.5, -32) - 0.5);
  const double E = -std::log(std::ldexp(mot_e + 0.5, -32));
  // The general formula divides by alpha - 1 and uses tan(pi·alpha/2), both unusable at 1, hence a
  // separate form.
  if (alpha == 1.0) {
    const double X = 2.0 / pi *
                     ((pi / 2 + beta * V) * std::tan(V) -
                      beta * std::log((pi / 2) * E * std::cos(V) / (pi / 2 + beta * V)));
    const double sigma = pi * C / 2;
    return sigma * X + 2.0 / pi * beta * sigma * std::log(sigma);
  }
  const double t = std::tan(pi * alpha / 2);
  const double B = std::atan(beta * t) / alpha;
  const double S = std::pow(1 + beta * beta * t * t, 1 / (2 * alpha));
  const double X = S * std::sin(alpha * (V + B)) / std::pow(std::cos(V), 1 / alpha) *
                   std::pow(std::cos(V - alpha * (V + B)) / E, (1 - alpha) / alpha);
  // The base is positive on both sides of 1 because the cosine and alpha - 1 change sign together:
  // for alpha = 1.5 and C = 0.3 it is 0.3·0.7071/0.5 = 0.424, giving sigma of about 0.565.
  const double sigma = std::pow(-C * std::cos(pi * alpha / 2) / (alpha - 1), 1 / alpha);
  // The shift brings the mean of W to 1, as ln E[W^q] is zero at q = 1. For alpha = 1.5 and C =
  // 0.3 it is -0.6.
  return sigma * X - C / (alpha - 1);
}

}  // namespace

// Law 4: the angles, then two words per draw, draw after draw.
TEST(Multiplieurs, LogStableDeuxMotsParTirage) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const int32_t n = 60;
  const std::vector<position_tiree> p = positions_essai(n);
  for (const double alpha : {0.6, 1.0, 1.5, 2.0}) {
    const double C = 0.3;
    std::vector<tirage> t(n);
    rand_init(alea, 2718u);
    tirer_multiplieurs(portee, alea, p.data(), n, t.data(), loi{type_de_loi::log_stable, alpha, C, 1.0},
                       essai::motif(2), 0, essai::noyau(2), 0, 0);
    std::mt19937 g(2718u);
    for (int32_t k = 0; k < n; ++k) EXPECT_EQ(t[k].theta, uniforme(g) * cascade::deux_pi_decimal);
    for (int32_t k = 0; k < n; ++k) {
      // Declarators are evaluated left to right, so v gets the first word and e the second;
      // swapping them would exchange the angle and the exponential.
      const uint32_t v = g(), e = g();
      const double Y = y_log_stable(alpha, C, v, e);
      // Logarithms are compared because W can span many orders of magnitude, and the tolerance
      // grows with Y because the two computations need not round alike.
      EXPECT_NEAR(std::log(t[k].W), Y, 1e-9 * (1.0 + std::fabs(Y))) << "alpha " << alpha << ", draw " << k;
    }
    EXPECT_EQ(randu(alea), uniforme(g)) << "alpha " << alpha;
  }
}

// The words at the ends of the stream's range give a finite W: no infinite -ln(u) nor
// an angle at the interval's end. A small alpha, whose powers are huge or tiny, gives
// no NaN either.
TEST(Multiplieurs, LogStableAuxMotsExtremes) {
  const description_loi& d = *description_de_loi(type_de_loi::log_stable);
  const uint32_t extremes[][2] = {{0u, 0u}, {0u, 0xffffffffu}, {0xffffffffu, 0u}, {0xffffffffu, 0xffffffffu}};
  for (const double alpha : {0.3, 1.0, 1.7, 2.0})
    for (const auto& mots : extremes) {
      // Calls the law through its description, with chosen words and no generator, since a seeded
      // stream would hardly ever produce these corner pairs.
      const double W = d.multiplicateur(d.preparer(loi{type_de_loi::log_stable, alpha, 0.2, 1.0}), mots, 0.0);
      EXPECT_TRUE(std::isfinite(W) && W >= 0.0) << "alpha " << alpha << ", words " << mots[0] << " " << mots[1] << ": " << W;
    }
  std::mt19937 g(5u);
  // Within 1e-8 of 1 the draws are those of alpha = 1; just outside, they stay close.
  const loi_preparee un = d.preparer(loi{type_de_loi::log_stable, 1.0, 0.3, 1.0});
  for (const double alpha : {1.0 - 1e-9, 1.0 + 1e-12, 1.0 - 2e-8, 1.0 + 2e-8}) {
    const loi_preparee p = d.preparer(loi{type_de_loi::log_stable, alpha, 0.3, 1.0});
    for (int k = 0; k < 20000; ++k) {
      const uint32_t mots[2] = {static_cast<uint32_t>(g()), static_cast<uint32_t>(g())};
      const double W = d.multiplicateur(p, mots, 0.0), W1 = d.multiplicateur(un, mots, 0.0);
      // The first two alphas fall in this band and must match bit for bit; the two at a distance
      // of 2e-8 go to the looser checks.
      if (std::fabs(alpha - 1.0) < 1e-8) {
        ASSERT_EQ(W, W1) << alpha;
      } else if (W1 > 1e-200) {
        ASSERT_NEAR(std::log(W), std::log(W1), 1e-3 * (1.0 + std::fabs(std::log(W1))))
            << alpha << ", words " << mots[0] << " " << mots[1];
      } else {
        // When W1 is tiny or zero its logarithm is extreme or infinite, so it is enough that W is
        // tiny too.
        ASSERT_LT(W, 1e-100) << alpha << ", words " << mots[0] << " " << mots[1];
      }
    }
  }
  for (const double alpha : {0.001, 0.01})
    for (const double C : {0.0, 1e-6, 0.1, 50.0}) {
      const loi_preparee p = d.preparer(loi{type_de_loi::log_stable, alpha, C, 1.0});
      int nan = 0;
      for (int k = 0; k < 20000; ++k) {
        const uint32_t mots[2] = {static_cast<uint32_t>(g()), static_cast<uint32_t>(g())};
        const double W = d.multiplicateur(p, mots, 0.0);
        // Failures are counted and checked once per parameter pair, which avoids up to 20000
        // separate messages.
        nan += std::isnan(W) || W < 0.0 ? 1 : 0;
        // With C = 0 each moment of W equals 1, so W must be exactly 1 whatever the words.
        if (C == 0.0) {
          EXPECT_EQ(W, 1.0);
        }
      }
      EXPECT_EQ(nan, 0) << "alpha " << alpha << ", C " << C;
    }
}

TEST(Multiplieurs, AucunTirageNeConsommeRien) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  vider_cache();
  rand_init(alea, 21u);
  // With a count of zero, null positions and a null output are accepted. The log-normal law is the
  // telling choice here, since drawing even one Gaussian would fill the cache.
  tirer_multiplieurs(portee, alea, nullptr, 0, nullptr, loi{type_de_loi::log_normale, 0.0, 1.0, 1.0},
                     essai::motif(2), 0, essai::noyau(2), 0, 0);
  EXPECT_FALSE(rand_valeur_disponible(alea));
  std::mt19937 g(21u);
  EXPECT_EQ(randu(alea), uniforme(g));
}

// Two runs fill one draw matrix one after the other, each with its own zone.
TEST(Multiplieurs, DeuxPassagesDansUneMemeMatrice) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const std::vector<position_tiree> p = positions_essai(6);
  std::vector<tirage> t(6);
  rand_init(alea, 2u);
  tirer_multiplieurs(portee, alea, p.data(), 4, t.data(), loi{type_de_loi::constante, 0.5, 0.0, 1.0},
                     essai::motif(4), 0, essai::noyau(4), 0, 0);
  // The generator is not reseeded, and input and output both advance by 4, so this run must leave
  // the first four records untouched.
  tirer_multiplieurs(portee, alea, p.data() + 4, 2, t.data() + 4,
                     loi{type_de_loi::puissance_uniforme, 1.0, 0.0, 1.0}, essai::motif(6), 1,
                     essai::noyau(6), 3, 1);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(t[k].indice_zone, k < 4 ? 0 : 1);
    EXPECT_EQ(t[k].motif, k < 4 ? 4 : 6);
    EXPECT_EQ(t[k].indice_forme, k < 4 ? 0 : 3);
    EXPECT_EQ(t[k].x, p[k].x);
  }
  // Record 3 is the last of the constant run and record 5 the last of the second, where T = 1
  // gives W = 2U, within [0, 2).
  EXPECT_EQ(t[3].W, 0.5);
  EXPECT_GE(t[5].W, 0.0);
  EXPECT_LT(t[5].W, 2.0);
}
