// tracer_spline: a closed spline outline sampled as a curve, k points per segment,
// the last row closing back on the first.
//   courbe = tracer_spline(forme, k)
#include <cstdint>

#include "echantillons.h"
#include "hote/frontiere.h"
#include "mex.h"
#include "verification.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  const int32_t k = verifier_trace(nlhs, nrhs, prhs);
  const mxArray* forme = prhs[0];
  const int32_t n = static_cast<int32_t>(mxGetM(forme));

  executer_protege([&] {
    plhs[0] = mxCreateDoubleMatrix(lignes_echantillons(n, k), 2, mxREAL);
    echantillonner(mxGetPr(forme), n, k, mxGetPr(plhs[0]));
  });
}
