// The thread layer: the environment setting and the task loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "hote/environnement_essai.h"
#include "hote/frontiere.h"
#include "parallele/parallele.h"
#include "parallele/portee_essai.h"

namespace cascade {
namespace {

// Sets (or unsets, for nullptr) the two variables for one test; they are as before once
// it ends.
class EnvironnementFils : public ::testing::Test {
 protected:
  essai::variable_posee fils_{"CASCADE_THREADS", nullptr}, chemin_{"CASCADE_CHEMIN", nullptr};
};

struct cas_environnement {
  const char* fils;
  const char* chemin;
  int32_t n_fils;  // 0: the number of cores, -1: the ceiling
  chemin_calcul attendu;
  const char* avertissement;
  bool plafonne;
};

TEST_F(EnvironnementFils, LitLeNombreDeFilsEtLeChemin) {
  const int32_t plafond = plafond_fils();
  const std::string au_plafond = std::to_string(plafond), au_dela = std::to_string(plafond + 1);
  const cas_environnement cas[] = {
      {nullptr, nullptr, 0, chemin_calcul::parallele, nullptr, false},
      {"1", nullptr, 1, chemin_calcul::parallele, nullptr, false},
      {"16", "simple", 16, chemin_calcul::simple, nullptr, false},
      {"007", "parallele", 7, chemin_calcul::parallele, nullptr, false},
      {au_plafond.c_str(), nullptr, -1, chemin_calcul::parallele, nullptr, false},
      // Counts above the ceiling, however large, are brought down to it.
      {au_dela.c_str(), nullptr, -1, chemin_calcul::parallele, nullptr, true},
      {"100000", nullptr, -1, chemin_calcul::parallele, nullptr, true},
      {"2147483647", nullptr, -1, chemin_calcul::parallele, nullptr, true},
      {"2147483648", nullptr, -1, chemin_calcul::parallele, nullptr, true},
      {"99999999999999999999999", "simple", -1, chemin_calcul::simple, nullptr, true},
      {"100000", "vite", -1, chemin_calcul::parallele, avertissement_chemin, true},
      {"0", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {"-3", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {"+3", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {"3.5", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {" 4", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {"", nullptr, 0, chemin_calcul::parallele, avertissement_fils, false},
      {"beaucoup", "simple", 0, chemin_calcul::simple, avertissement_fils, false},
      {"4", "Simple", 4, chemin_calcul::parallele, avertissement_chemin, false},
      {nullptr, "", 0, chemin_calcul::parallele, avertissement_chemin, false},
      {"x", "y", 0, chemin_calcul::parallele, avertissement_fils_chemin, false},
  };
  for (const cas_environnement& c : cas) {
    SCOPED_TRACE(std::string(c.fils ? c.fils : "(absent)") + " / " + (c.chemin ? c.chemin : "(absent)"));
    fils_.poser(c.fils);
    chemin_.poser(c.chemin);
    const reglage_fils r = lire_reglage_fils();
    EXPECT_EQ(r.n_fils, c.n_fils == 0 ? std::min(nombre_coeurs(), plafond) : c.n_fils < 0 ? plafond : c.n_fils);
    EXPECT_EQ(r.chemin, c.attendu);
    EXPECT_STREQ(r.avertissement, c.avertissement);
    EXPECT_EQ(r.fils_plafonnes, c.plafonne);
  }
  EXPECT_GE(nombre_coeurs(), 1);
  // Four threads a core, at least 64 and at most 1024.
  EXPECT_EQ(plafond, std::min(1024, std::max(64, 4 * nombre_coeurs())));

  // A count given directly to a call scope is brought into 1 .. the ceiling as well.
  const portee_appel haut(essai::reglage(100000));
  EXPECT_EQ(haut.fils().n_fils, plafond);
  const portee_appel bas(essai::reglage(-5));
  EXPECT_EQ(bas.fils().n_fils, 1);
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
  const int32_t plafond = plafond_fils();
  sched_setaffinity(0, sizeof avant, &avant);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fils, 1);
  EXPECT_EQ(plafond, 64);
  EXPECT_EQ(nombre_coeurs(), CPU_COUNT(&avant));
}
#endif

TEST_F(EnvironnementFils, ChaqueTacheTourneUneFois) {
  for (int32_t n_fils : {1, 2, 3, 7, 16}) {
    for (int32_t n_taches : {0, 1, 5, 16, 1000}) {
      SCOPED_TRACE(std::to_string(n_fils) + " fils, " + std::to_string(n_taches) + " taches");
      portee_appel portee(essai::reglage(n_fils));
      std::vector<std::atomic<int32_t>> passages(static_cast<size_t>(n_taches));
      pour_chaque_tache(portee, n_taches, [&](int32_t k) { passages[static_cast<size_t>(k)].fetch_add(1); });
      for (const auto& p : passages) EXPECT_EQ(p.load(), 1);
    }
  }
}

TEST_F(EnvironnementFils, LaPremiereErreurFinitLaBoucleEtRevientAuCaller) {
  for (int32_t n_fils : {1, 2, 16}) {
    SCOPED_TRACE(std::to_string(n_fils) + " fils");
    portee_appel portee(essai::reglage(n_fils));

    std::atomic<int32_t> lancees{0};
    try {
      pour_chaque_tache(portee, 100000, [&](int32_t k) {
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

    EXPECT_THROW(
        pour_chaque_tache(portee, 64, [](int32_t k) { if (k % 8 == 5) throw std::bad_alloc(); }),
        std::bad_alloc);

    // executer_protege turns the rethrown failure into the memory message.
    const hote::issue_appel issue = executer_protege(essai::reglage(n_fils), [](portee_appel& p) {
      pour_chaque_tache(p, 64, [](int32_t k) { if (k == 63) throw std::bad_alloc(); });
    });
    EXPECT_STREQ(issue.message, message_memoire);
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

// The thread count once joined threads have left it: the kernel may still count a thread
// for a moment after its join returns, so the count is read until it holds for 20 ms
// (at most 5 s), or until it reaches the expected value when one is given.
int32_t fils_au_repos(int32_t attendu = -1) {
  int32_t n = fils_du_processus();
  for (int stable = 0, essais = 0; essais < 5000 && n != attendu && stable < 20; ++essais) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t m = fils_du_processus();
    stable = m == n ? stable + 1 : 0;
    n = m;
  }
  return n;
}

}  // namespace

// The loops of a call scope share one team: every task still runs once, a loop run
// from inside a task of the scope runs inline on that task's thread, a task's exception
// comes back to the caller and the team serves the next loop, and the team is joined
// when the scope ends.
TEST_F(EnvironnementFils, UneEquipeParAppel) {
  // One scope first: its team is joined when it ends (and the sanitizers start their
  // own helper thread on the first thread created).
  {
    portee_appel premiere(essai::reglage(4));
    pour_chaque_tache(premiere, 4, [](int32_t) {});
  }
  const int32_t avant = fils_au_repos();
  for (int32_t n_fils : {2, 3, 16}) {
    SCOPED_TRACE(std::to_string(n_fils) + " fils");
    {
      portee_appel portee(essai::reglage(n_fils));
      for (int32_t n_taches : {1, 2, 5, 16, 1000}) {
        for (int repetition = 0; repetition < 20; ++repetition) {
          std::vector<std::atomic<int32_t>> passages(static_cast<size_t>(n_taches));
          pour_chaque_tache(portee, n_taches, [&](int32_t k) { passages[static_cast<size_t>(k)]++; });
          for (const auto& p : passages) ASSERT_EQ(p.load(), 1);
        }
      }
      if (avant > 0) {
        EXPECT_EQ(fils_du_processus(), avant + n_fils - 1);
      }

      std::vector<std::thread::id> fils_internes(64);
      std::vector<std::thread::id> fils_externes(8);
      pour_chaque_tache(portee, 8, [&](int32_t k) {
        fils_externes[static_cast<size_t>(k)] = std::this_thread::get_id();
        pour_chaque_tache(portee, 8, [&](int32_t m) {
          fils_internes[static_cast<size_t>(8 * k + m)] = std::this_thread::get_id();
        });
      });
      for (int32_t k = 0; k < 64; ++k)
        EXPECT_EQ(fils_internes[static_cast<size_t>(k)], fils_externes[static_cast<size_t>(k / 8)]);

      EXPECT_THROW(
          pour_chaque_tache(portee, 64, [](int32_t k) { if (k == 40) throw std::bad_alloc(); }),
          std::bad_alloc);
      std::atomic<int32_t> apres{0};
      pour_chaque_tache(portee, 100, [&](int32_t) { apres++; });
      EXPECT_EQ(apres.load(), 100);
    }
    if (avant > 0) {
      EXPECT_EQ(fils_au_repos(avant), avant);
    }
  }
}

#if defined(__linux__)
namespace {

uint64_t taille_virtuelle() {
  std::ifstream statut("/proc/self/status");
  std::string cle;
  while (statut >> cle)
    if (cle == "VmSize:") {
      uint64_t ko = 0;
      statut >> ko;
      return ko * 1024;
    }
  return 0;
}

// At most three more tasks for this user: root escapes the limit, so the child first
// takes an ordinary user's identity.
bool limiter_les_fils() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
  const rlimit limite{4, 4};
  return setrlimit(RLIMIT_NPROC, &limite) == 0;
}

// Room for a few threads' stacks beyond the address space used now.
bool limiter_l_espace() {
  const uint64_t utilise = taille_virtuelle();
  if (utilise == 0) return false;
  const rlimit limite{utilise + (48u << 20), utilise + (48u << 20)};
  return setrlimit(RLIMIT_AS, &limite) == 0;
}

// In the child of a death test: under the limit, the teams of two call scopes, each
// asking for the ceiling's threads; reports on stderr the helpers the first team got and
// whether every task ran once, then ends the child.
[[noreturn]] void boucles_sous_limite(bool (*limiter)()) {
  if (!limiter()) {
    std::fprintf(stderr, "limite non posee\n");
    std::_Exit(3);
  }
  const int32_t plafond = plafond_fils();
  bool une_fois = true;
  int32_t aides = -1;
  auto compter = [&](portee_appel& portee, int32_t n_taches) {
    std::vector<std::atomic<int32_t>> passages(static_cast<size_t>(n_taches));
    pour_chaque_tache(portee, n_taches, [&](int32_t k) { passages[static_cast<size_t>(k)]++; });
    for (const auto& p : passages) une_fois = une_fois && p.load() == 1;
  };
  {
    portee_appel portee(essai::reglage(plafond));
    compter(portee, 10000);
    compter(portee, 300);
    aides = portee.prendre_equipe()->n_aides();
    portee.rendre_equipe();
  }
  {
    portee_appel autre(essai::reglage(plafond));
    compter(autre, 5000);
  }
  std::fprintf(stderr, "aides=%d sur %d, une_fois=%d\n", aides, plafond - 1, une_fois ? 1 : 0);
  std::_Exit(0);
}

}  // namespace

// Threads the system refuses, under a thread limit or an address-space limit, leave the
// work to the threads it gave: the process goes on and every task runs once.
TEST(FilsRefusesDeathTest, LaBoucleContinueAvecLesFilsObtenus) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(boucles_sous_limite(limiter_les_fils), ::testing::ExitedWithCode(0),
              "aides=[0-3] sur [0-9]+, une_fois=1");
  EXPECT_EXIT(boucles_sous_limite(limiter_l_espace), ::testing::ExitedWithCode(0),
              "aides=[0-9] sur [0-9]+, une_fois=1");
}
#endif

}  // namespace cascade
