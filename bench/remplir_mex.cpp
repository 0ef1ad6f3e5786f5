// remplir_mex(tailles): the MEX twin of remplir_natif: k double arrays of the shapes in
// the rows of tailles, created by the MEX interface and filled with 1 on the calling
// thread; Octave copies each one on return.
#include <algorithm>

#include "mex.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxGetN(prhs[0]) != 2)
    mexErrMsgIdAndTxt("cascade:banc", "remplir_mex(tailles), tailles k x 2");
  const double* tailles = mxGetPr(prhs[0]);
  const mwSize k = mxGetM(prhs[0]);
  for (mwSize i = 0; i < k && i < static_cast<mwSize>(std::max(nlhs, 1)); ++i) {
    plhs[i] = mxCreateDoubleMatrix(static_cast<mwSize>(tailles[i]), static_cast<mwSize>(tailles[k + i]), mxREAL);
    double* d = mxGetPr(plhs[i]);
    std::fill(d, d + mxGetNumberOfElements(plhs[i]), 1.0);
  }
}
