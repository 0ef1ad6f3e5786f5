// The vector setting read from the environment, and each vector form of the generator
// against its base form, called in one process on the same states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alea/alea.h"
#include "parallele/processeur.h"
#include "alea/generateur_essai.h"

namespace {
// Bound during static initialisation, which works in any order of translation units because the
// function returns a static local built on its first call.
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


namespace cascade {
namespace {

class FormesProcesseur : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy is kept because a later setenv may invalidate the pointer getenv returned. A null
    // avant_ means the variable was unset, which is not the same as set but empty.
    const char* avant = std::getenv("CASCADE_SIMD");
    avant_ = avant ? std::make_unique<std::string>(avant) : nullptr;
  }
  // Back to the environment's setting.
  void TearDown() override {
    // Runs after a failed assertion too. The listener in tests/principal.cpp fails a test that
    // leaves a CASCADE_ variable changed, so an unset variable has to be unset again.
    if (avant_) setenv("CASCADE_SIMD", avant_->c_str(), 1);
    else unsetenv("CASCADE_SIMD");
  }

 private:
  std::unique_ptr<std::string> avant_;
};

TEST_F(FormesProcesseur, LitLeReglageEtNeDepassePasLeProcesseur) {
  struct cas {
    const char* valeur;  // nullptr: unset
    jeu_instructions plafond;
    const char* avertissement;
  };
  // Matching is exact: "Base" is refused for its capital, and "avx2" is no accepted value although
  // a set bears that name. A refused value gives the avx512 ceiling, as when unset, plus the
  // warning.
  for (const cas& c : {cas{nullptr, jeu_instructions::avx512, nullptr},
                       cas{"base", jeu_instructions::base, nullptr},
                       cas{"processeur", jeu_instructions::avx512, nullptr},
                       cas{"avx2", jeu_instructions::avx512, avertissement_simd},
                       cas{"Base", jeu_instructions::avx512, avertissement_simd},
                       cas{"", jeu_instructions::avx512, avertissement_simd}}) {
    SCOPED_TRACE(c.valeur ? c.valeur : "(absent)");
    if (c.valeur) setenv("CASCADE_SIMD", c.valeur, 1);
    else unsetenv("CASCADE_SIMD");
    const reglage_simd r = lire_reglage_simd();
    EXPECT_EQ(r.plafond, c.plafond);
    // EXPECT_STREQ takes null pointers: two nulls are equal, and null against a text fails.
    EXPECT_STREQ(r.avertissement, c.avertissement);
  }

  const jeu_instructions processeur = jeu_du_processeur();
  // The highest ceiling must come back cut to what the processor has: on an avx2 machine tout is
  // avx2, so avec_avx2 holds and avec_avx512 does not.
  const jeu_instructions tout = plafond_permis(jeu_instructions::avx512);
  EXPECT_EQ(tout, processeur);
  EXPECT_EQ(avec_avx2(tout), processeur != jeu_instructions::base);
  EXPECT_EQ(avec_avx512(tout), processeur == jeu_instructions::avx512);
  const jeu_instructions base = plafond_permis(jeu_instructions::base);
  EXPECT_EQ(base, jeu_instructions::base);
  EXPECT_FALSE(avec_avx2(base));
  EXPECT_FALSE(avec_avx512(base));
}

// The words of a generator drawn in irregular lengths across the 624-word state blocks,
// and the state it is left in.
struct mots_et_etat {
  std::vector<uint32_t> mots;
  etat_mt fin;
};

// Works on a copy of the freshly seeded state, so runs with the same graine start alike whatever
// jeu is.
mots_et_etat tirer_sous(jeu_instructions jeu, uint32_t graine) {
  rand_init(alea, graine);
  etat_mt e = alea.etat;
  mots_et_etat r;
  for (std::size_t n : {1, 622, 3, 624, 1247, 5000, 17}) {
    const std::size_t avant = r.mots.size();
    // Grow first, then take data(): resize may move the buffer.
    r.mots.resize(avant + n);
    tirer_mots(e, r.mots.data() + avant, n, jeu);
    sauter_mots(e, 301, jeu);
  }
  r.fin = e;
  return r;
}

TEST_F(FormesProcesseur, GenerateurVectorielCommeLaFormeDeBase) {
  const jeu_instructions processeur = jeu_du_processeur();
  if (processeur == jeu_instructions::base)
    GTEST_SKIP() << "ce processeur n'a que les formes de base : rien a comparer ici";
  std::vector<jeu_instructions> jeux{jeu_instructions::avx2};
  // A set is run only if the processor has it; executing missing instructions would kill the
  // process.
  if (processeur == jeu_instructions::avx512) jeux.push_back(jeu_instructions::avx512);
  for (uint32_t graine : {0u, 5489u, 4294967295u}) {
    const mots_et_etat base = tirer_sous(jeu_instructions::base, graine);
    for (jeu_instructions jeu : jeux) {
      SCOPED_TRACE("graine " + std::to_string(graine) + ", jeu " + std::to_string(static_cast<int>(jeu)));
      const mots_et_etat v = tirer_sous(jeu, graine);
      EXPECT_EQ(v.mots, base.mots);
      // Equal words do not prove equal states, so the position and the whole state array are
      // compared as well.
      EXPECT_EQ(v.fin.mti, base.fin.mti);
      EXPECT_EQ(std::memcmp(v.fin.mt, base.fin.mt, sizeof base.fin.mt), 0);
    }
  }
}

}  // namespace
}  // namespace cascade
