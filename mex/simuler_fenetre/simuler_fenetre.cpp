// simuler_fenetre: a window of the field that simuler_cascade makes with a given seed.
#include "fenetre_plugin.h"
#include "hote/frontiere.h"
#include "mex.h"

namespace {
constexpr const char* identifiant = "cascade:simuler_fenetre";
}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  cascade::demande_fenetre d;
  const char* refus = cascade::valider_entrees(nlhs, nrhs, prhs, d);
  if (d.simulation.avertir_convergence)
    mexWarnMsgIdAndTxt(cascade::identifiant_convergence, "%s", cascade::message_convergence);
  if (refus != nullptr) cascade::echouer(identifiant, refus);
  cascade::regler_fils();
  cascade::executer_protege(identifiant, [&] { cascade::simuler_fenetre(d, nlhs, plhs); });
}
