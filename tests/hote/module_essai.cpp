// A module for testing our host: its inputs choose what it does.
#include <cstdint>
#include <new>
#include <vector>

#include "hote/frontiere.h"

#include "mex.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const double action = nrhs > 0 ? mxGetPr(prhs[0])[0] : 0.0;
  if (action == 1.0) {  // error after creating an array
    mxCreateDoubleMatrix(3, 3, mxREAL);
    mexErrMsgTxt("Erreur voulue !");
  }
  if (action == 2.0) {  // warning and printed text, then one output per requested slot
    mexWarnMsgTxt("Attention !");
    mexPrintf("valeur : %d\n", 42);
    for (int k = 0; k < nlhs; ++k) {
      plhs[k] = mxCreateDoubleMatrix(1, 2, mxREAL);
      mxGetPr(plhs[k])[1] = k;
    }
    mxCreateDoubleMatrix(2, 2, mxREAL);  // a temporary the host must release
    return;
  }
  if (action == 3.0) {  // int32 and uint8 matrices are zero-filled, column-major
    plhs[0] = mxCreateNumericMatrix(2, 3, mxINT32_CLASS, mxREAL);
    int32_t* d = static_cast<int32_t*>(mxGetData(plhs[0]));
    d[1 + 2 * 2] = 7;  // element (2, 3)
    return;
  }
  if (action == 4.0) throw 17;  // a foreign exception: must be reported as a defect
  if (action == 5.0) {  // a refusal while computing, after an output was created
    cascade::executer_protege("cascade:essai_hote", [&] {
      std::vector<double> travail(1000, 1.0);
      plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
      if (travail[0] == 1.0) cascade::refuser("Refus voulu !");
    });
    return;
  }
  if (action == 6.0) {  // memory that cannot be had
    cascade::executer_protege("cascade:essai_hote", [] { throw std::bad_alloc(); });
    return;
  }
  if (action == 7.0) {  // module state: the number of such calls since the module was loaded
    static double appels = 0.0;
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = ++appels;
    return;
  }
  plhs[0] = mxCreateDoubleMatrix(0, 0, mxREAL);
}
