// simuler_cascade: a compound Poisson cascade field over [0, x_max] × [0, y_max].
#include "hote/frontiere.h"
#include "mex.h"
#include "simulation.h"

namespace {
constexpr const char* identifiant = "cascade:simuler_cascade";
}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  cascade::parametres_simulation p;
  const char* refus = cascade::valider_entrees(nlhs, nrhs, prhs, p);
  if (p.avertir_convergence) mexWarnMsgIdAndTxt(cascade::identifiant_convergence, "%s", cascade::message_convergence);
  if (refus != nullptr) cascade::echouer(identifiant, refus);
  cascade::regler_fils();
  cascade::executer_protege(identifiant, [&] { cascade::simuler(p, nlhs, plhs); });
}
