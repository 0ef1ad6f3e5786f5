// analyser_champ: scaling estimators of a positive field or of a stack of realisations.
//   [K, erreur_K, M, l, K_eta, alpha_C1, k, E, beta, densites, bornes] =
//       analyser_champ(champ, dx [, ordres [, cotes [, plage [, eta [, q_dtm]]]]])
#include "analyse.h"
#include "hote/frontiere.h"
#include "mex.h"

namespace {
constexpr const char* identifiant = "cascade:analyser_champ";
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  demande_champ demande;
  if (const char* refus = valider_entrees(nlhs, nrhs, prhs, demande)) echouer(identifiant, refus);
  regler_fils();
  executer_protege(identifiant, [&] {
    const analyse_complete a = analyser(demande, nlhs);
    ecrire_sorties(a, nlhs, plhs);
  });
}
