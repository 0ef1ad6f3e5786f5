// The thread layer: the environment setting and the task loop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "appel.h"
#include "hote/frontiere.h"
#include "parallele/parallele.h"

namespace cascade {
namespace {

// Sets (or unsets, for nullptr) the two variables for one test and restores the setting.
class EnvironnementFils : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("CASCADE_THREADS");
    unsetenv("CASCADE_CHEMIN");
    fixer_reglage_fils(reglage_fils{nombre_coeurs(), chemin_calcul::parallele, nullptr});
  }
  static void poser(const char* nom, const char* valeur) {
    if (valeur == nullptr) unsetenv(nom);
    else setenv(nom, valeur, 1);
  }
};

struct cas_environnement {
  const char* fils;
  const char* chemin;
  int32_t n_fils;  // 0: the number of cores
  chemin_calcul attendu;
  const char* avertissement;
};

TEST_F(EnvironnementFils, LitLeNombreDeFilsEtLeChemin) {
  const cas_environnement cas[] = {
      {nullptr, nullptr, 0, chemin_calcul::parallele, nullptr},
      {"1", nullptr, 1, chemin_calcul::parallele, nullptr},
      {"16", "simple", 16, chemin_calcul::simple, nullptr},
      {"007", "parallele", 7, chemin_calcul::parallele, nullptr},
      {"2147483647", nullptr, 2147483647, chemin_calcul::parallele, nullptr},
      {"0", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"-3", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"+3", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"3.5", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {" 4", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"2147483648", nullptr, 0, chemin_calcul::parallele, avertissement_fils},
      {"beaucoup", "simple", 0, chemin_calcul::simple, avertissement_fils},
      {"4", "Simple", 4, chemin_calcul::parallele, avertissement_chemin},
      {nullptr, "", 0, chemin_calcul::parallele, avertissement_chemin},
      {"x", "y", 0, chemin_calcul::parallele, avertissement_fils_chemin},
  };
  for (const cas_environnement& c : cas) {
    SCOPED_TRACE(std::string(c.fils ? c.fils : "(absent)") + " / " + (c.chemin ? c.chemin : "(absent)"));
    poser("CASCADE_THREADS", c.fils);
    poser("CASCADE_CHEMIN", c.chemin);
    const reglage_fils r = lire_reglage_fils();
    EXPECT_EQ(r.n_fils, c.n_fils == 0 ? nombre_coeurs() : c.n_fils);
    EXPECT_EQ(r.chemin, c.attendu);
    EXPECT_STREQ(r.avertissement, c.avertissement);
  }
  EXPECT_GE(nombre_coeurs(), 1);
}

#if defined(__linux__)
// The default count is the cores the process may run on: pinned to one core, one thread.
TEST_F(EnvironnementFils, LesCoeursPermisFontLeNombreParDefaut) {
  cpu_set_t avant;
  ASSERT_EQ(sched_getaffinity(0, sizeof avant, &avant), 0);
  int premier = 0;
  while (!CPU_ISSET(premier, &avant)) ++premier;
  cpu_set_t un;
  CPU_ZERO(&un);
  CPU_SET(premier, &un);
  ASSERT_EQ(sched_setaffinity(0, sizeof un, &un), 0);
  const int32_t n = nombre_coeurs();
  const int32_t fils = lire_reglage_fils().n_fils;
  sched_setaffinity(0, sizeof avant, &avant);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fils, 1);
  EXPECT_EQ(nombre_coeurs(), CPU_COUNT(&avant));
}
#endif

TEST_F(EnvironnementFils, ChaqueTacheTourneUneFois) {
  for (int32_t n_fils : {1, 2, 3, 7, 16}) {
    for (int32_t n_taches : {0, 1, 5, 16, 1000}) {
      SCOPED_TRACE(std::to_string(n_fils) + " fils, " + std::to_string(n_taches) + " taches");
      fixer_reglage_fils(reglage_fils{n_fils, chemin_calcul::parallele, nullptr});
      std::vector<std::atomic<int32_t>> passages(static_cast<size_t>(n_taches));
      pour_chaque_tache(n_taches, [&](int32_t k) { passages[static_cast<size_t>(k)].fetch_add(1); });
      for (const auto& p : passages) EXPECT_EQ(p.load(), 1);
    }
  }
}

TEST_F(EnvironnementFils, LaPremiereErreurFinitLaBoucleEtRevientAuCaller) {
  for (int32_t n_fils : {1, 2, 16}) {
    SCOPED_TRACE(std::to_string(n_fils) + " fils");
    fixer_reglage_fils(reglage_fils{n_fils, chemin_calcul::parallele, nullptr});

    std::atomic<int32_t> lancees{0};
    try {
      pour_chaque_tache(100000, [&](int32_t k) {
        lancees.fetch_add(1);
        if (k == 3) refuser("Refus dans une tache !");
      });
      ADD_FAILURE() << "le refus n'est pas remonte";
    } catch (const refus& r) {
      EXPECT_STREQ(r.message, "Refus dans une tache !");
    }
    // The handing-out stopped. On one thread exactly tasks 0 to 3 ran; on more, how many
    // the other threads took before the stop is up to the scheduler (under
    // AddressSanitizer the throw is slow enough for them to take all the others).
    if (n_fils == 1) {
      EXPECT_EQ(lancees.load(), 4);
    }

    EXPECT_THROW(pour_chaque_tache(64, [](int32_t k) { if (k % 8 == 5) throw std::bad_alloc(); }),
                 std::bad_alloc);

    // executer_protege turns the rethrown failure into the memory message.
    std::string message;
    try {
      executer_protege("cascade:essai", [] {
        pour_chaque_tache(64, [](int32_t k) { if (k == 63) throw std::bad_alloc(); });
      });
    } catch (const hote_local::erreur_mex& e) {
      message = e.message;
      EXPECT_EQ(e.identifiant, "cascade:essai");
    }
    EXPECT_EQ(message, message_memoire);
  }
}

}  // namespace
}  // namespace cascade
