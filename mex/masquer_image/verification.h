#pragma once
// The checks of a masking call, in order: counts, outline, image.
#include "mex.h"

namespace cascade {

void verifier_masquage(int nlhs, int nrhs, const mxArray* prhs[]);

}  // namespace cascade
