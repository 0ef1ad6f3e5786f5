/*
 * Turns the machine's core count and two environment variables into bounded thread settings, and
 * runs one piece of work at a time on a reusable team. The caller publishes the work under garde_
 * and raises generation_; waiting threads see the new number, claim a place, run the work and
 * lower en_cours_, whose return to zero releases the caller. Both sides spin briefly before
 * sleeping on a condition variable. portee_appel creates the team lazily and lends it to one loop
 * at a time.
 */
#include "parallele/parallele.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sched.h>
#endif


namespace cascade {

namespace {

// A positive decimal integer, digits only, no sign, no blank; values beyond INT32_MAX
// read as INT32_MAX.
bool lire_entier_positif(const char* texte, int32_t& valeur) {
  if (texte == nullptr || *texte == '\0') return false;
  int64_t v = 0;
  for (const char* c = texte; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    // Clamping at each digit keeps v * 10 + 9 far inside int64_t however long the text is, while
    // the scan goes on, so a stray character after many digits is still refused.
    v = std::min<int64_t>(v * 10 + (*c - '0'), INT32_MAX);
  }
  if (v < 1) return false;
  valeur = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int32_t nombre_coeurs() {
#if defined(__linux__)
  // The cores this process may run on (taskset, cgroups), not every core of the machine.
  cpu_set_t coeurs;
  CPU_ZERO(&coeurs);
  if (sched_getaffinity(0, sizeof coeurs, &coeurs) == 0) {
    const int n = CPU_COUNT(&coeurs);
    if (n > 0) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  if (n == 0) return 1;
  return n > static_cast<unsigned>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

int32_t plafond_fils() {
  constexpr int32_t plancher = 64, plafond_absolu = 1024;
  const int32_t coeurs = nombre_coeurs();
  // Tested before multiplying, so 4 * coeurs cannot overflow. 8 cores give max(64, 32) = 64, 100
  // give 400, and 256 or more give 1024.
  if (coeurs >= plafond_absolu / 4) return plafond_absolu;
  return std::max(plancher, 4 * coeurs);
}

reglage_fils lire_reglage_fils() {
  return lire_reglage_fils(std::getenv("CASCADE_THREADS"), std::getenv("CASCADE_CHEMIN"));
}

reglage_fils lire_reglage_fils(const char* fils, const char* chemin) {
  const int32_t plafond = plafond_fils();
  reglage_fils reglage{std::min(nombre_coeurs(), plafond), chemin_calcul::parallele, nullptr};

  bool fils_ignore = false;
  if (fils != nullptr) {
    int32_t n = 0;
    if (!lire_entier_positif(fils, n)) {
      fils_ignore = true;
    } else if (n > plafond) {
      reglage.n_fils = plafond;
      reglage.fils_plafonnes = true;
    } else {
      reglage.n_fils = n;
    }
  }

  bool chemin_ignore = false;
  if (chemin != nullptr) {
    if (std::strcmp(chemin, "simple") == 0) reglage.chemin = chemin_calcul::simple;
    else if (std::strcmp(chemin, "parallele") != 0) chemin_ignore = true;
  }

  if (fils_ignore && chemin_ignore) reglage.avertissement = avertissement_fils_chemin;
  else if (fils_ignore) reglage.avertissement = avertissement_fils;
  else if (chemin_ignore) reglage.avertissement = avertissement_chemin;
  return reglage;
}

reglage_calcul reglage_par_defaut() {
  return {reglage_fils{std::min(nombre_coeurs(), plafond_fils()), chemin_calcul::parallele, nullptr},
          plafond_permis(lire_reglage_simd().plafond)};
}

namespace {

// Spins up to about 200 µs until fini() holds; false if it still does not.
template <class Condition>
bool attendre_en_tournant(Condition&& fini) {
  using horloge = std::chrono::steady_clock;
  const horloge::time_point limite = horloge::now() + std::chrono::microseconds(200);
  for (int32_t tour = 1;; ++tour) {
    if (fini()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    // The clock is read once every 64 turns, so that most turns cost only the test of fini.
    if (tour % 64 == 0 && horloge::now() > limite) return false;
  }
}

}  // namespace

equipe_fils::equipe_fils(int32_t n_fils) {
  const int32_t voulus = std::clamp(n_fils, 1, plafond_fils()) - 1;
  // Set before any thread starts, since the threads read it without the lock. With more threads
  // than cores, a spinning thread would hold a core that a working one needs.
  attente_active_ = n_fils <= nombre_coeurs();
  try {
    fils_.reserve(static_cast<std::size_t>(voulus));
  } catch (const std::bad_alloc&) {
    // no room for the list: each thread below is tried all the same
  }
  for (int32_t k = 0; k < voulus; ++k) {
    try {
      fils_.emplace_back([this] { attendre_du_travail(); });
    } catch (...) {
      break;  // no more threads to be had: those already started and the caller suffice
    }
  }
}

equipe_fils::~equipe_fils() {
  {
    std::lock_guard<std::mutex> verrou(garde_);
    // Stored under garde_ so that no thread can test the condition, miss the notification and then
    // sleep for good.
    arret_.store(true, std::memory_order_release);
  }
  reveil_.notify_all();
  for (std::thread& f : fils_) f.join();
}

void equipe_fils::executer(void (*travail)(void*), void* contexte, int32_t n_aides) {
  const int32_t aides = std::min(n_aides, static_cast<int32_t>(fils_.size()));
  if (aides > 0) {
    bool reveiller = false;
    {
      std::lock_guard<std::mutex> verrou(garde_);
      travail_ = travail;
      contexte_ = contexte;
      places_ = aides;
      // Counts places, not threads already awake: the caller waits until each place has been
      // claimed and finished, so contexte stays valid even for a late riser.
      en_cours_.store(aides, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
      // Spinning threads notice generation_ by themselves; only sleepers need the notification.
      reveiller = dormeurs_ > 0;
    }
    if (reveiller) reveil_.notify_all();
  }
  travail(contexte);
  if (aides == 0) return;
  auto fini = [this] { return en_cours_.load(std::memory_order_acquire) == 0; };
  if (!attente_active_ || !attendre_en_tournant(fini)) {
    std::unique_lock<std::mutex> verrou(garde_);
    fin_.wait(verrou, fini);
  }
}

void equipe_fils::attendre_du_travail() {
  uint64_t vue = 0;
  for (;;) {
    auto nouvelle = [&] {
      return arret_.load(std::memory_order_acquire) ||
             generation_.load(std::memory_order_acquire) != vue;
    };
    std::unique_lock<std::mutex> verrou(garde_, std::defer_lock);
    if (attente_active_ && attendre_en_tournant(nouvelle)) {
      verrou.lock();
    } else {
      verrou.lock();
      ++dormeurs_;
      reveil_.wait(verrou, nouvelle);
      --dormeurs_;
    }
    if (arret_.load(std::memory_order_relaxed)) return;
    // Read under the same lock as places_ and travail_, so the number matches the work. With 7
    // threads and 3 places, the 4 latecomers record it and wait again.
    vue = generation_.load(std::memory_order_relaxed);
    if (places_ == 0) continue;  // this work wants fewer threads than the team has
    --places_;
    void (*travail)(void*) = travail_;
    void* contexte = contexte_;
    verrou.unlock();
    travail(contexte);
    // fetch_sub returns the earlier value, so 1 marks the last thread. Taking garde_ before
    // notifying keeps the caller from missing the signal between its test and its sleep.
    if (en_cours_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> garde(garde_);
      fin_.notify_one();
    }
  }
}

namespace {

reglage_calcul borne(reglage_calcul r) {
  r.fils.n_fils = std::clamp(r.fils.n_fils, 1, plafond_fils());
  return r;
}

}  // namespace

portee_appel::portee_appel(const reglage_calcul& r) : reglage(borne(r)) {}

portee_appel::~portee_appel() = default;  // the team joined here

equipe_fils* portee_appel::prendre_equipe() {
  bool libre = false;
  // Returns at once instead of waiting: a task waiting for the team its own loop holds would never
  // finish.
  if (!en_boucle_.compare_exchange_strong(libre, true, std::memory_order_acquire)) return nullptr;
  try {
    if (!equipe_) equipe_ = std::make_unique<equipe_fils>(reglage.fils.n_fils);
  } catch (...) {
    // Without this reset, a failed start would leave the scope marked busy and later loops would
    // all run inline.
    en_boucle_.store(false, std::memory_order_release);
    throw;
  }
  return equipe_.get();
}

void portee_appel::rendre_equipe() { en_boucle_.store(false, std::memory_order_release); }

}  // namespace cascade
