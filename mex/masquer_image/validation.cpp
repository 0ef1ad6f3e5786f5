// Checks of a masking call, in order: counts, outline, image.
#include <cstdint>
#include <limits>

#include "hote/entrees.h"
#include "masquage.h"
#include "spline/contour.h"

namespace cascade::masquer_image {

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs) {
  if (nrhs != 2) return "Il faut deux entrees !";
  if (nlhs > 1) return "Il faut au maximum une sortie !";
  // Three points give a spline that is not finite: at least four are needed.
  const hote::vue_entree& forme = prhs[0];
  if (!est_reel_double(forme) || forme.colonnes != 2 || forme.lignes < 4 ||
      forme.lignes > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return "La matrice des points de la forme est invalide !";
  }
  if (const char* refus = verifier_contour(forme.reels(), forme.lignes, nature_contour::spline))
    return refus;
  if (!est_reel_double(prhs[1])) return "L'image doit etre une matrice reelle de doubles !";
  return nullptr;
}

}  // namespace cascade::masquer_image
