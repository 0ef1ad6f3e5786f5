#include "parallele/parallele.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace cascade {

namespace {

reglage_fils reglage_module{nombre_coeurs(), chemin_calcul::parallele, nullptr};

// A positive decimal integer that fits an int32_t: digits only, no sign, no blank.
bool lire_entier_positif(const char* texte, int32_t& valeur) {
  if (texte == nullptr || *texte == '\0') return false;
  int64_t v = 0;
  for (const char* c = texte; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + (*c - '0');
    if (v > INT32_MAX) return false;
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

reglage_fils lire_reglage_fils() {
  reglage_fils reglage{nombre_coeurs(), chemin_calcul::parallele, nullptr};

  bool fils_ignore = false;
  if (const char* fils = std::getenv("CASCADE_THREADS"); fils != nullptr) {
    int32_t n = 0;
    if (lire_entier_positif(fils, n)) reglage.n_fils = n;
    else fils_ignore = true;
  }

  bool chemin_ignore = false;
  if (const char* chemin = std::getenv("CASCADE_CHEMIN"); chemin != nullptr) {
    if (std::strcmp(chemin, "simple") == 0) reglage.chemin = chemin_calcul::simple;
    else if (std::strcmp(chemin, "parallele") != 0) chemin_ignore = true;
  }

  if (fils_ignore && chemin_ignore) reglage.avertissement = avertissement_fils_chemin;
  else if (fils_ignore) reglage.avertissement = avertissement_fils;
  else if (chemin_ignore) reglage.avertissement = avertissement_chemin;
  return reglage;
}

void fixer_reglage_fils(const reglage_fils& reglage) {
  reglage_module = reglage;
  if (reglage_module.n_fils < 1) reglage_module.n_fils = 1;
}

const reglage_fils& reglage_courant() { return reglage_module; }

}  // namespace cascade
