#pragma once
// The simulation entry's checks and the pipeline they hand the request to.
#include <cstdint>
#include <functional>

#include "contexte/contexte.h"
#include "hote/interface.h"
#include "simulation/simulation.h"
#include "tirages/sorties.h"
#include "tirages/tirage.h"

namespace cascade::simuler_cascade {

// Checks the inputs in order and derives the simulation's values into p. Returns the
// first failed check's message, nullptr when every input is sound; p.avertir_convergence
// is set once the law has been checked, even when a later check fails. Allocates nothing.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* entrees,
                            parametres_simulation& p);

// Creates the field (ny × nx), the draws (6 × n) and, when nlhs is 5, the node rows
// (ecrire_lignes_noeuds) through the host; returns the data addresses.
void allocation_sorties(hote::hote_appel& hote, int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx);

// The pipeline's phases in their order.
enum class phase_simulation { positions, sorties, multiplieurs, champ, liste_zones, normalisation };

// Called at the end of each phase when given (the benchmark times them).
using fin_de_phase = std::function<void(phase_simulation)>;

// The pipeline: draws the pulses, creates the outputs through the host and fills them.
void simuler(portee_appel& portee, contexte_appel& contexte, const parametres_simulation& p,
             int nlhs, hote::hote_appel& hote, const fin_de_phase& fin_phase = {});

}  // namespace cascade::simuler_cascade
