#pragma once
// The checks of a sampling call, in order: counts, outline, sampling count.
#include <cstdint>

#include "mex.h"

namespace cascade {

// Gives k, the number of samples per segment: the first element of input 2 truncated
// when it exceeds 1, else 1 (also for a non-number or an empty input).
int32_t verifier_trace(int nlhs, int nrhs, const mxArray* prhs[]);

}  // namespace cascade
