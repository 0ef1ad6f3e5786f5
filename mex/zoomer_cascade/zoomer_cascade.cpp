// zoomer_cascade: refines a frame of a simulation zone by zone down to a smaller size.
#include "hote/frontiere.h"
#include "mex.h"
#include "zoom.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  cascade::demande_zoom demande = cascade::valider_zoom(nlhs, nrhs, prhs);
  if (const char* message = cascade::lire_graine(demande.graine)) mexErrMsgTxt(message);
  cascade::executer_protege([&] { cascade::zoomer(demande, nlhs, plhs); });
}
