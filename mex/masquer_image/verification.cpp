#include "verification.h"

#include <cstdint>
#include <limits>

#include "hote/entrees.h"

namespace cascade {

void verifier_masquage(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("Il faut deux entrees !");
  if (nlhs > 1) mexErrMsgTxt("Il faut au maximum une sortie !");
  // Three points give a spline that is not finite: at least four are needed.
  const mxArray* forme = prhs[0];
  if (!est_reel_double(forme) || mxGetN(forme) != 2 || mxGetM(forme) < 4 ||
      mxGetM(forme) > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    mexErrMsgTxt("La matrice des points de la forme est invalide !");
  }
  if (!est_reel_double(prhs[1])) mexErrMsgTxt("L'image doit etre une matrice reelle de doubles !");
}

}  // namespace cascade
