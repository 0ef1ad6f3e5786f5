#pragma once
// The simulation entry's checks and the pipeline they hand the request to.
#include "mex.h"
#include "simulation/simulation.h"

namespace cascade {

// Checks the inputs in order and derives the simulation's values into p. Returns the
// first failed check's message, nullptr when every input is sound; p.avertir_convergence
// is set once the law has been checked, even when a later check fails. Allocates nothing.
const char* valider_entrees(int nlhs, int nrhs, const mxArray* prhs[],
                            parametres_simulation& p);

// The checks of the simulation's eight or nine inputs alone (nrhs of them; their count
// is the caller's), in order, with the derived values and the grid's and candidates'
// limits. message_sans_forme refuses a motif with shape data given no ninth input.
const char* valider_entrees_simulation(int nrhs, const mxArray* prhs[], parametres_simulation& p,
                                       const char* message_sans_forme);

// The pipeline: draws the pulses, creates and fills the outputs.
void simuler(const parametres_simulation& p, int nlhs, mxArray* plhs[]);

}  // namespace cascade
