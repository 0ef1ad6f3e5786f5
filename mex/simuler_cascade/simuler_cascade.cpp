// simuler_cascade: a compound Poisson cascade field over [0, x_max] × [0, y_max].
#include "hote/frontiere.h"
#include "mex.h"
#include "simulation.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const cascade::parametres_simulation p = cascade::valider_entrees(nlhs, nrhs, prhs);
  cascade::regler_fils();
  cascade::executer_protege([&] { cascade::simuler(p, nlhs, plhs); });
}
