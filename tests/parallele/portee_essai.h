#pragma once
// The call scopes of the core's tests: a thread count and a path, with the vector forms
// CASCADE_SIMD allows, as a plug-in call reads them.
#include <cstdint>

#include "parallele/parallele.h"

namespace essai {

inline cascade::reglage_calcul reglage(
    int32_t n_fils, cascade::chemin_calcul chemin = cascade::chemin_calcul::parallele) {
  return {cascade::reglage_fils{n_fils, chemin, nullptr},
          cascade::plafond_permis(cascade::lire_reglage_simd().plafond)};
}

// The default of a call: every core, the threaded path.
inline cascade::reglage_calcul reglage_par_defaut() { return reglage(cascade::nombre_coeurs()); }

}  // namespace essai
