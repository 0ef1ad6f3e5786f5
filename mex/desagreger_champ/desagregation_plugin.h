#pragma once
// What the downscaling entry hands to its computation once every input has been checked.
#include "desagregation/desagregation.h"
#include "hote/interface.h"

namespace cascade::desagreger_champ {

struct demande_plugin {
  demande_desagregation desagregation;
  // parametres_loi was []: the law's parameters are fitted from C before the draws.
  bool ajuster = false;
};

// Checks the inputs in order (counts, C, D, facteur, the law and motif as the
// simulation checks them, graine, then the optional conservation, poids and r_max) and
// fills d. Returns the first failed check's message, nullptr when every input is sound;
// d.desagregation.simulation.avertir_convergence is set once the law has been checked.
// Allocates nothing.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* entrees,
                            demande_plugin& d);

}  // namespace cascade::desagreger_champ
