#pragma once
// What the window entry hands to its pipeline once every input has been checked.
#include <cstdint>

#include "fenetre/fenetre.h"
#include "hote/interface.h"
#include "simulation/simulation.h"
#include "tirages/sorties.h"

namespace cascade::simuler_fenetre {

struct demande_fenetre {
  fenetre_grille fenetre;  // 0-based: the input's first column and row less one
  uint32_t graine = 0;
  parametres_simulation simulation;
};

// Checks the inputs in order (the window's form, the seed, the simulation's inputs, then
// the window against the grid) and fills d. Returns the first failed check's message,
// nullptr when every input is sound; d.simulation.avertir_convergence is set once the
// law has been checked. Allocates nothing.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* entrees,
                            demande_fenetre& d);

// The pipeline: draws the window's pulses, creates the outputs through the host and
// fills them.
void simuler_fenetre(portee_appel& portee, const demande_fenetre& d, int nlhs,
                     hote::hote_appel& hote);

}  // namespace cascade::simuler_fenetre
