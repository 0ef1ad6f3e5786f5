// theorie_cascade: the exact statistics of the field a simulation makes, or of each zone
// of a zone list. The form follows from the argument count:
//   [K, lambda, moments, ...] = theorie_cascade(x_max, y_max, r_min, dx, type_loi,
//                                               parametres_loi, motif, angle, forme [, q [, n]])
//   [K, lambda, moments, ...] = theorie_cascade(Z, r_min [, q [, n]])
#include "hote/frontiere.h"
#include "mex.h"
#include "theorie_plugin.h"

namespace {
constexpr const char* identifiant = "cascade:theorie_cascade";
}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* refus = nullptr;
  {
    cascade::demande_theorie d;
    refus = cascade::valider_entrees(nlhs, nrhs, prhs, d);
    if (refus == nullptr) {
      cascade::regler_fils();
      cascade::executer_protege(identifiant, [&] { cascade::ecrire_theorie(d, nlhs, plhs); });
    }
  }
  if (refus != nullptr) cascade::echouer(identifiant, refus);
}
