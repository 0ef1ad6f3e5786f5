// zoomer_cascade: refines a frame of a simulation zone by zone down to a smaller size.
#include "hote/frontiere.h"
#include "mex.h"
#include "zoom.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const cascade::demande_zoom demande = cascade::valider_zoom(nlhs, nrhs, prhs);
  cascade::regler_fils();
  cascade::executer_protege([&] { cascade::zoomer(demande, nlhs, plhs); });
}
