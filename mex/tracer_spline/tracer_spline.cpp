// tracer_spline: a closed spline outline sampled as a curve, k points per segment,
// the last row closing back on the first.
//   courbe = tracer_spline(forme, k)
#include <cstdint>

#include "hote/frontiere.h"
#include "mex.h"
#include "trace.h"

namespace {
constexpr const char* identifiant = "cascade:tracer_spline";
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  int32_t k = 1;
  if (const char* refus = valider_entrees(nlhs, nrhs, prhs, k)) cascade::echouer(identifiant, refus);
  const mxArray* forme = prhs[0];
  const int32_t n = static_cast<int32_t>(mxGetM(forme));

  executer_protege(identifiant, [&] {
    plhs[0] = mxCreateDoubleMatrix(lignes_echantillons(n, k), 2, mxREAL);
    echantillonner(mxGetPr(forme), n, k, mxGetPr(plhs[0]));
  });
}
