// The uniform stream is MT19937's reference stream scaled by 2^-32; the Gaussian values
// come second uniform first, and the cache survives a reseed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "alea/alea.h"

using namespace cascade;

namespace {
void vider_cache() {
  if (rand_valeur_disponible()) randn();
}
}  // namespace

TEST(Alea, FluxUniformeEgalAuMersenneTwisterDeReference) {
  for (uint32_t graine : {0u, 1u, 5489u, 123456789u, 4294967295u}) {
    std::mt19937 reference(graine);
    rand_init(graine);
    for (int k = 0; k < 2500; ++k) {
      const double attendu = std::ldexp(static_cast<double>(reference()), -32);
      ASSERT_EQ(randu(), attendu) << "graine " << graine << ", valeur " << k;
    }
  }
}

TEST(Alea, GaussienneDeuxiemeUniformeDAbordEtCacheQuiSurvitAuReensemencement) {
  vider_cache();
  rand_init(42u);
  std::mt19937 reference(42u);
  double a, b, s;
  do {
    a = 2.0 * std::ldexp(static_cast<double>(reference()), -32) - 1.0;
    b = 2.0 * std::ldexp(static_cast<double>(reference()), -32) - 1.0;
    s = a * a + b * b;
  } while (s >= 1.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  EXPECT_EQ(randn(), b * f);
  EXPECT_TRUE(rand_valeur_disponible());
  rand_init(7u);  // reseeding keeps the cached value
  EXPECT_EQ(randn(), a * f);
  EXPECT_FALSE(rand_valeur_disponible());
  // the cached value consumed no uniform: the stream of seed 7 is still at its start
  std::mt19937 sept(7u);
  EXPECT_EQ(randu(), std::ldexp(static_cast<double>(sept()), -32));
}
