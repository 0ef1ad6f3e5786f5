// zoomer_cascade: refines a frame of a simulation zone by zone down to a smaller size.
#include "hote/frontiere.h"
#include "mex.h"
#include "zoom.h"

namespace {
constexpr const char* identifiant = "cascade:zoomer_cascade";
}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  cascade::demande_zoom demande;
  if (const char* refus = cascade::valider_entrees(nlhs, nrhs, prhs, demande))
    cascade::echouer(identifiant, refus);
  cascade::regler_fils();
  cascade::executer_protege(identifiant, [&] { cascade::zoomer(demande, nlhs, plhs); });
}
