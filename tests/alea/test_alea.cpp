// The uniform stream is MT19937's reference stream scaled by 2^-32; the Gaussian values
// come second uniform first, and the cache survives a reseed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "parallele/parallele.h"
#include "alea/generateur_essai.h"
#include "parallele/portee_essai.h"

namespace {
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace cascade;

namespace {
void vider_cache() {
  if (rand_valeur_disponible(alea)) randn(alea);
}
}  // namespace

TEST(Alea, FluxUniformeEgalAuMersenneTwisterDeReference) {
  for (uint32_t graine : {0u, 1u, 5489u, 123456789u, 4294967295u}) {
    std::mt19937 reference(graine);
    rand_init(alea, graine);
    for (int k = 0; k < 2500; ++k) {
      const double attendu = std::ldexp(static_cast<double>(reference()), -32);
      ASSERT_EQ(randu(alea), attendu) << "graine " << graine << ", valeur " << k;
    }
  }
}

TEST(Alea, GaussienneDeuxiemeUniformeDAbordEtCacheQuiSurvitAuReensemencement) {
  vider_cache();
  rand_init(alea, 42u);
  std::mt19937 reference(42u);
  double a, b, s;
  do {
    a = 2.0 * std::ldexp(static_cast<double>(reference()), -32) - 1.0;
    b = 2.0 * std::ldexp(static_cast<double>(reference()), -32) - 1.0;
    s = a * a + b * b;
  } while (s >= 1.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  EXPECT_EQ(randn(alea), b * f);
  EXPECT_TRUE(rand_valeur_disponible(alea));
  rand_init(alea, 7u);  // reseeding keeps the cached value
  EXPECT_EQ(randn(alea), a * f);
  EXPECT_FALSE(rand_valeur_disponible(alea));
  // the cached value consumed no uniform: the stream of seed 7 is still at its start
  std::mt19937 sept(7u);
  EXPECT_EQ(randu(alea), std::ldexp(static_cast<double>(sept()), -32));
}

// Block draws give the reference words whatever the lengths, across the 624-word block
// boundaries, interleaved with single draws on the same state.
TEST(Alea, MotsParBlocsEgauxAuFluxDeReferenceMelesAuxTiragesUnitaires) {
  const std::size_t longueurs[] = {0, 1, 2, 7, 623, 624, 625, 1, 1247, 1248, 3000, 5, 624 * 4 + 3};
  for (uint32_t graine : {0u, 5489u, 4294967295u}) {
    rand_init(alea, graine);
    std::mt19937 reference(graine);
    std::vector<uint32_t> mots;
    std::size_t lus = 0;
    for (std::size_t n : longueurs) {
      mots.assign(n + 1, 0xdeadbeefu);
      rand_mots(alea, mots.data(), n);
      for (std::size_t k = 0; k < n; ++k)
        ASSERT_EQ(mots[k], reference()) << "graine " << graine << ", mot " << lus + k;
      ASSERT_EQ(mots[n], 0xdeadbeefu) << "rien n'est ecrit au-dela des n mots";
      lus += n;
      // one single draw between blocks, on the same stream
      ASSERT_EQ(randu(alea), std::ldexp(static_cast<double>(reference()), -32));
      ++lus;
    }
  }
}

// A copy of the state advanced by skipping stands where drawing would have left it, and
// drawing from a copy leaves the module's generator alone.
TEST(Alea, SautDeMotsEtCopieDEtat) {
  for (std::size_t saut : {0u, 1u, 623u, 624u, 625u, 6240u + 17u}) {
    rand_init(alea, 77u);
    for (int k = 0; k < 5; ++k) randu(alea);  // start mid-block
    etat_mt copie = alea.etat;
    sauter_mots(copie, saut, alea.formes);
    std::vector<uint32_t> mots(saut + 3);
    rand_mots(alea, mots.data(), saut);
    uint32_t suivants[3];
    tirer_mots(copie, suivants, 3, alea.formes);
    rand_mots(alea, mots.data() + saut, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(suivants[k], mots[saut + k]) << "saut " << saut;
    std::mt19937 reference(77u);
    reference.discard(5 + saut + 3);
    EXPECT_EQ(randu(alea), std::ldexp(static_cast<double>(reference()), -32)) << "saut " << saut;
  }
}

// The value of a word, as the block draws compute it, is the one randu builds for it.
TEST(Alea, UniformeDeMotEgaleRandu) {
  rand_init(alea, 2024u);
  etat_mt copie = alea.etat;
  std::vector<uint32_t> mots(2000);
  tirer_mots(copie, mots.data(), mots.size(), alea.formes);
  for (std::size_t k = 0; k < mots.size(); ++k) ASSERT_EQ(uniforme_de_mot(mots[k]), randu(alea)) << k;
  for (uint32_t y : {0u, 0xffffffffu}) EXPECT_EQ(uniforme_de_mot(y), std::ldexp(static_cast<double>(y), -32));
}

// Blocks of words on threads: every block, the last one short, holds the reference
// stream's words at its place; a second round appended after whole blocks goes on from
// where the first left the generator, and from premier on only the new blocks run.
TEST(Alea, BlocsDeMotsSurDesFilsEgauxAuFluxDeReference) {
  constexpr std::size_t M = 1000;  // not a multiple of the state block
  struct cas {
    std::size_t premier_tour, second_tour;
    int32_t n_fils;
  };
  const cas table[] = {{0, 1, 3}, {M, 1, 1}, {3 * M, 2 * M + 7, 7}, {5 * M, 999, 16}};
  for (const cas& c : table) {
    portee_appel portee(essai::reglage(c.n_fils));
    rand_init(alea, 31337u);
    randu(alea);  // start mid-block
    std::mt19937 reference(31337u);
    reference.discard(1);
    std::vector<uint32_t> attendus(c.premier_tour + c.second_tour);
    for (uint32_t& m : attendus) m = reference();

    blocs_de_mots<M> blocs;
    reperer_blocs_de_mots(alea.etat, c.premier_tour, blocs, portee.jeu());
    const int32_t deja = blocs.n_blocs();
    reperer_blocs_de_mots(alea.etat, c.second_tour, blocs, portee.jeu());
    ASSERT_EQ(blocs.n_mots, attendus.size());
    std::vector<uint32_t> obtenus(attendus.size(), 0xdeadbeefu);
    std::vector<int> vus(static_cast<std::size_t>(blocs.n_blocs()), 0);
    pour_chaque_bloc_de_mots(portee, blocs, deja, [&](int32_t b, const uint32_t* mots, std::size_t n) {
      vus[static_cast<std::size_t>(b)] += 1;
      std::copy(mots, mots + n, obtenus.begin() + static_cast<std::ptrdiff_t>(b * M));
    });
    for (int32_t b = 0; b < blocs.n_blocs(); ++b)
      EXPECT_EQ(vus[static_cast<std::size_t>(b)], b >= deja ? 1 : 0) << "bloc " << b;
    for (std::size_t k = static_cast<std::size_t>(deja) * M; k < attendus.size(); ++k)
      ASSERT_EQ(obtenus[k], attendus[k]) << "mot " << k << ", " << c.n_fils << " fils";
    EXPECT_EQ(randu(alea), std::ldexp(static_cast<double>(reference()), -32))
        << "le generateur suit les blocs";
  }
}

// On the plain path the blocks run in order on the caller's thread whatever the thread
// count, and a new round after vider starts from block 0 with the generator's next words.
TEST(Alea, BlocsDeMotsDuCheminSimpleEnOrdreSurLeFilAppelant) {
  constexpr std::size_t M = 100;
  portee_appel portee(essai::reglage(8, chemin_calcul::simple));
  rand_init(alea, 5u);
  std::mt19937 reference(5u);
  blocs_de_mots<M> blocs;
  for (int tour = 0; tour < 2; ++tour) {
    blocs.vider();
    reperer_blocs_de_mots(alea.etat, 16 * M, blocs, portee.jeu());
    ASSERT_EQ(blocs.n_blocs(), 16);
    std::atomic<int32_t> suivant{0};
    std::vector<int32_t> ordre(16, -1);
    std::vector<uint32_t> obtenus(16 * M);
    const std::thread::id appelant = std::this_thread::get_id();
    pour_chaque_bloc_de_mots(portee, blocs, 0, [&](int32_t b, const uint32_t* mots, std::size_t n) {
      EXPECT_EQ(std::this_thread::get_id(), appelant) << "bloc " << b;
      ordre[static_cast<std::size_t>(b)] = suivant++;
      std::copy(mots, mots + n, obtenus.begin() + static_cast<std::ptrdiff_t>(b * M));
    });
    for (int32_t b = 0; b < 16; ++b)
      EXPECT_EQ(ordre[static_cast<std::size_t>(b)], b) << "tour " << tour;
    for (std::size_t k = 0; k < obtenus.size(); ++k)
      ASSERT_EQ(obtenus[k], reference()) << "tour " << tour << ", mot " << k;
  }
}
