// The thread layer: the environment setting and the task loop.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "appel.h"
#include "hote/environnement_essai.h"
#include "hote/frontiere.h"
#include "parallele/parallele.h"

namespace cascade {
namespace {

// Sets (or unsets, for nullptr) the two variables for one test; they and the setting
// are as before once it ends.
class EnvironnementFils : public ::testing::Test {
 protected:
  void TearDown() override {
    fixer_reglage_fils(reglage_fils{nombre_coeurs(), chemin_calcul::parallele, nullptr});
  }
  essai::variable_posee fils_{"CASCADE_THREADS", nullptr}, chemin_{"CASCADE_CHEMIN", nullptr};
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
    fils_.poser(c.fils);
    chemin_.poser(c.chemin);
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

namespace {

// The threads of this process, from /proc/self/status; -1 when unknown.
int32_t fils_du_processus() {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  while (std::getline(statut, ligne))
    if (ligne.compare(0, 8, "Threads:") == 0) return std::stoi(ligne.substr(8));
  return -1;
}

}  // namespace

// Inside a call scope the loops share one team: every task still runs once, a loop run
// from inside a task runs inline on that task's thread, a task's exception comes back
// to the caller and the team serves the next loop, and the team is joined when the
// scope ends.
TEST_F(EnvironnementFils, UneEquipeParAppel) {
  // One loop outside any scope first: its threads are joined on return (and the
  // sanitizers start their own helper thread on the first thread created).
  fixer_reglage_fils(reglage_fils{4, chemin_calcul::parallele, nullptr});
  pour_chaque_tache(4, [](int32_t) {});
  const int32_t avant = fils_du_processus();
  for (int32_t n_fils : {2, 3, 16}) {
    SCOPED_TRACE(std::to_string(n_fils) + " fils");
    fixer_reglage_fils(reglage_fils{n_fils, chemin_calcul::parallele, nullptr});
    {
      const portee_appel portee;
      for (int32_t n_taches : {1, 2, 5, 16, 1000}) {
        for (int repetition = 0; repetition < 20; ++repetition) {
          std::vector<std::atomic<int32_t>> passages(static_cast<size_t>(n_taches));
          pour_chaque_tache(n_taches, [&](int32_t k) { passages[static_cast<size_t>(k)]++; });
          for (const auto& p : passages) ASSERT_EQ(p.load(), 1);
        }
      }
      if (avant > 0) {
        EXPECT_EQ(fils_du_processus(), avant + n_fils - 1);
      }

      std::vector<std::thread::id> fils_internes(64);
      std::vector<std::thread::id> fils_externes(8);
      pour_chaque_tache(8, [&](int32_t k) {
        fils_externes[static_cast<size_t>(k)] = std::this_thread::get_id();
        pour_chaque_tache(8, [&](int32_t m) {
          fils_internes[static_cast<size_t>(8 * k + m)] = std::this_thread::get_id();
        });
      });
      for (int32_t k = 0; k < 64; ++k)
        EXPECT_EQ(fils_internes[static_cast<size_t>(k)], fils_externes[static_cast<size_t>(k / 8)]);

      EXPECT_THROW(pour_chaque_tache(64, [](int32_t k) { if (k == 40) throw std::bad_alloc(); }),
                   std::bad_alloc);
      std::atomic<int32_t> apres{0};
      pour_chaque_tache(100, [&](int32_t) { apres++; });
      EXPECT_EQ(apres.load(), 100);
    }
    if (avant > 0) {
      EXPECT_EQ(fils_du_processus(), avant);
    }
  }
}

}  // namespace cascade
