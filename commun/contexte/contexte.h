#pragma once
// The context of one plug-in call: the generator it draws from, with its Gaussian cache
// and the memory of its last seed, and its compute settings (threads, path, vector
// forms) with its team of threads, the call scope (parallele/parallele.h). The entry
// makes them and passes them down by reference: the generator to what draws, the scope
// to every loop and every choice of path or vector form.
//
// The generator part is the state the toolbox keeps between calls: each plug-in module
// keeps its own in its etat_module, the one mutable state of the common library.
#include <mutex>
#include <string>
#include <vector>

#include "alea/alea.h"
#include "alea/graine.h"
#include "parallele/parallele.h"

namespace cascade {

struct contexte_appel {
  generateur alea;
  memoire_graine graine;
};

// What a plug-in module keeps from one call to the next: the generator, its Gaussian
// cache and last seed, and the settings of the calls that read none of their own (the
// environment's as the module is loaded). garde is held by a call while it uses the
// generator.
struct etat_module {
  std::mutex garde;
  contexte_appel contexte;
  reglage_calcul reglage;
};
etat_module& etat_du_module();

// The context of a call that draws, taken from its module for the life of the object.
// A clock-seeded call draws from the module's generator: the module is held for the
// call (such calls take turns) and gets its generator back at the end. A call with an
// imposed seed draws from a generator of its own, so that seeded calls compute at once
// without waiting, and hands it to the module at the end, as if it had drawn from
// the module's: the next clock-seeded call finds the generator, its Gaussian value and
// its last seed where this call left them. Handed back on every path. The generator
// draws with the vector forms reglage allows.
class contexte_pris {
 public:
  contexte_pris(const choix_graine& choix, const reglage_calcul& reglage);
  ~contexte_pris();
  contexte_pris(const contexte_pris&) = delete;
  contexte_pris& operator=(const contexte_pris&) = delete;

  contexte_appel contexte;

 private:
  etat_module& module_;
  std::unique_lock<std::mutex> verrou_;
};

// A call's compute settings read from its variables CASCADE_THREADS, CASCADE_CHEMIN
// and CASCADE_SIMD (null when unset), with the warnings to give, in order: a thread
// count brought down to the ceiling, an ignored thread or path value, an ignored
// vector value. Every host reads them through this.
struct reglage_lu {
  reglage_calcul reglage;
  std::vector<std::string> avertissements;
};
reglage_lu lire_reglage_calcul(const char* fils, const char* chemin, const char* simd);

}  // namespace cascade
