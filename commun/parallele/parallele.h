#pragma once
// The thread layer: how many threads a call may use, which path computes it, and one
// loop that hands tasks out to threads. A call's compute settings (reglage_calcul) and
// its team of threads live in its call scope (portee_appel), which the entry makes and
// passes down by reference to every loop and every choice of path or vector form: the
// loops of one scope share its team, started by the first loop that needs it and joined
// when the scope ends. No setting is read from anywhere else.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "parallele/processeur.h"

namespace cascade {

// simple: the straightforward form, one pulse after another, one node after another,
// on the caller's thread; kept as the oracle of the threaded path.
// parallele: the threaded path (the default).
enum class chemin_calcul { simple, parallele };

struct reglage_fils {
  int32_t n_fils;              // threads a loop may use, 1 to plafond_fils()
  chemin_calcul chemin;
  const char* avertissement;   // nullptr, or the warning for an ignored variable
  bool fils_plafonnes = false; // CASCADE_THREADS asked for more than plafond_fils()
};

inline constexpr const char* avertissement_fils =
    "CASCADE_THREADS doit etre un entier strictement positif : valeur ignoree !";
inline constexpr const char* avertissement_chemin =
    "CASCADE_CHEMIN doit valoir simple ou parallele : valeur ignoree !";
inline constexpr const char* avertissement_fils_chemin =
    "CASCADE_THREADS doit etre un entier strictement positif et CASCADE_CHEMIN doit valoir "
    "simple ou parallele : valeurs ignorees !";

// The warning of a count brought down to the ceiling; its argument is the ceiling.
inline constexpr const char* avertissement_plafond_fils =
    "CASCADE_THREADS trop grand : ramene au plafond de %d fils !";

// The number of cores the process may run on (at least 1).
int32_t nombre_coeurs();

// The most threads a loop may use: four per core, at least 64 and at most 1024, so that
// the threads' stacks and thread-local data fit within ordinary limits (the C library
// ends the process when a running thread cannot have its thread-local data).
int32_t plafond_fils();

// Reads CASCADE_THREADS (a positive decimal integer; unset: the number of cores) and
// CASCADE_CHEMIN ("simple" or "parallele"; unset: parallele). Any other value is
// ignored: the default applies and avertissement says so. A count above plafond_fils()
// is brought down to it, and fils_plafonnes says so. The first form reads the process
// environment; the second is given the two values (null when unset).
reglage_fils lire_reglage_fils();
reglage_fils lire_reglage_fils(const char* fils, const char* chemin);

// The compute settings of one call: its threads and path, and the highest vector forms
// it may use (never above what the processor runs).
struct reglage_calcul {
  reglage_fils fils;
  jeu_instructions jeu;
};

// The settings of the environment as a process starts with them, warnings aside.
reglage_calcul reglage_par_defaut();

// Threads waiting for work, which the loops of one call share: a loop wakes them,
// works with them and returns once they are all done with it. Between loops the
// threads first spin for a moment, since the next loop of a call usually follows
// within microseconds, then sleep. Joined on destruction.
class equipe_fils {
 public:
  // Starts up to n_fils − 1 threads: fewer if the system refuses more (a thread or
  // memory limit), the work then shared by those it has.
  explicit equipe_fils(int32_t n_fils);
  ~equipe_fils();
  equipe_fils(const equipe_fils&) = delete;
  equipe_fils& operator=(const equipe_fils&) = delete;

  int32_t n_aides() const { return static_cast<int32_t>(fils_.size()); }

  // Runs travail(contexte) on the caller and on up to n_aides threads of the team,
  // returning once every one of them has returned. travail must not throw.
  void executer(void (*travail)(void*), void* contexte, int32_t n_aides);

 private:
  void attendre_du_travail();

  std::mutex garde_;
  std::condition_variable reveil_, fin_;
  std::atomic<uint64_t> generation_{0};  // written under garde_
  std::atomic<int32_t> en_cours_{0};     // threads taken by the current work, not yet done
  std::atomic<bool> arret_{false};       // written under garde_
  int32_t places_ = 0;                   // threads the current work still wants
  int32_t dormeurs_ = 0;                 // threads asleep on reveil_
  bool attente_active_ = true;           // spin between loops (not when cores are short)
  void (*travail_)(void*) = nullptr;
  void* contexte_ = nullptr;
  std::vector<std::thread> fils_;
};

// The scope of one plug-in call (or of one pass of a field made by tiles): its settings
// and its team of threads, started on the first loop that needs it and joined when the
// scope ends, so no thread outlives the call. The entry makes it and passes it down by
// reference; scopes share nothing. A loop run by a task of another loop of the same
// scope runs inline on the task's thread.
class portee_appel {
 public:
  explicit portee_appel(const reglage_calcul& reglage);
  ~portee_appel();
  portee_appel(const portee_appel&) = delete;
  portee_appel& operator=(const portee_appel&) = delete;

  const reglage_fils& fils() const { return reglage.fils; }
  bool simple() const { return reglage.fils.chemin == chemin_calcul::simple; }
  jeu_instructions jeu() const { return reglage.jeu; }

  // For the loops: the team, started on first need, taken for one loop; nullptr while
  // another loop of this scope holds it (a loop inside a task). Given back by
  // rendre_equipe.
  equipe_fils* prendre_equipe();
  void rendre_equipe();

  const reglage_calcul reglage;

 private:
  std::unique_ptr<equipe_fils> equipe_;
  std::atomic<bool> en_boucle_{false};
};

// Runs tache(indice) for every indice in [0, n_taches) on up to portee's thread count
// (the caller's thread among them), on the scope's team. Tasks are handed out in
// increasing order by an atomic counter; tache must only write what its indice owns. The
// first exception a task throws stops the handing-out and is rethrown here once every
// thread is done. With one thread or one task, or inside a task of another loop of the
// scope, runs inline.
template <class Tache>
void pour_chaque_tache(portee_appel& portee, int32_t n_taches, Tache&& tache) {
  if (n_taches <= 0) return;
  const int32_t n_fils = std::min(portee.reglage.fils.n_fils, n_taches);
  equipe_fils* const equipe = n_fils > 1 ? portee.prendre_equipe() : nullptr;
  if (equipe == nullptr) {
    for (int32_t indice = 0; indice < n_taches; ++indice) tache(indice);
    return;
  }
  struct rendue {
    portee_appel& p;
    ~rendue() { p.rendre_equipe(); }
  } const rendre{portee};

  std::atomic<int32_t> suivante{0};
  std::atomic<bool> arret{false};
  std::mutex garde_erreur;
  std::exception_ptr erreur;
  auto travailler = [&]() noexcept {
    while (!arret.load(std::memory_order_relaxed)) {
      const int32_t indice = suivante.fetch_add(1, std::memory_order_relaxed);
      if (indice >= n_taches) return;
      try {
        tache(indice);
      } catch (...) {
        std::lock_guard<std::mutex> verrou(garde_erreur);
        if (!erreur) erreur = std::current_exception();
        arret.store(true, std::memory_order_relaxed);
      }
    }
  };
  using type_travail = decltype(travailler);
  equipe->executer([](void* c) { (*static_cast<type_travail*>(c))(); }, &travailler, n_fils - 1);
  if (erreur) std::rethrow_exception(erreur);
}

// [0, n) cut into n_blocs contiguous blocks of taille elements (the last one shorter).
struct decoupage {
  std::size_t taille;
  int32_t n_blocs;
};

// Blocks of at least taille_min elements, about four per thread of portee, fewer for
// small n.
inline decoupage decouper(const portee_appel& portee, std::size_t n, std::size_t taille_min) {
  if (n == 0) return {1, 0};
  if (taille_min == 0) taille_min = 1;
  const std::size_t voulus = static_cast<std::size_t>(portee.fils().n_fils) * 4;
  std::size_t n_blocs = std::min(voulus, (n + taille_min - 1) / taille_min);
  n_blocs = std::min<std::size_t>(std::max<std::size_t>(n_blocs, 1), INT32_MAX);
  const std::size_t taille = (n + n_blocs - 1) / n_blocs;
  return {taille, static_cast<int32_t>((n + taille - 1) / taille)};
}

// Runs bloc(debut, fin) for every block of decouper(portee, n, taille_min) through
// pour_chaque_tache.
template <class Bloc>
void pour_chaque_bloc(portee_appel& portee, std::size_t n, std::size_t taille_min, Bloc&& bloc) {
  const decoupage d = decouper(portee, n, taille_min);
  pour_chaque_tache(portee, d.n_blocs, [&](int32_t b) {
    const std::size_t debut = static_cast<std::size_t>(b) * d.taille;
    bloc(debut, std::min(n, debut + d.taille));
  });
}

}  // namespace cascade
