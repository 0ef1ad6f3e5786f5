// Checks of a masking call, in order: counts, outline, image.
#include <cstdint>
#include <limits>

#include "hote/entrees.h"
#include "masquage.h"
#include "spline/contour.h"

namespace cascade {

const char* valider_entrees(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) return "Il faut deux entrees !";
  if (nlhs > 1) return "Il faut au maximum une sortie !";
  // Three points give a spline that is not finite: at least four are needed.
  const mxArray* forme = prhs[0];
  if (!est_reel_double(forme) || mxGetN(forme) != 2 || mxGetM(forme) < 4 ||
      mxGetM(forme) > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return "La matrice des points de la forme est invalide !";
  }
  if (const char* refus = verifier_contour(mxGetPr(forme), mxGetM(forme), nature_contour::spline))
    return refus;
  if (!est_reel_double(prhs[1])) return "L'image doit etre une matrice reelle de doubles !";
  return nullptr;
}

}  // namespace cascade
