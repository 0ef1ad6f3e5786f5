#pragma once
// What the window entry hands to its pipeline once every input has been checked.
#include <cstdint>

#include "fenetre/fenetre.h"
#include "hote/interface.h"
#include "simulation/simulation.h"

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

// The result slots, those of the simulation: the field, the draws, the zone list and,
// with five outputs, the rows of the window's nodes.
enum sortie_fenetre : int {
  sortie_champ = 0,
  sortie_tirages = 1,
  sortie_zones = 2,
  sortie_abscisses = 3,
  sortie_ordonnees = 4,
};
inline constexpr int sorties_avec_noeuds = 5;

// The pipeline: draws the window's pulses, creates the outputs through the host and
// fills them.
void simuler_fenetre(portee_appel& portee, const demande_fenetre& d, int nlhs,
                     hote::hote_appel& hote);

}  // namespace cascade::simuler_fenetre
