// ajuster_cascade: the law fitted to an observed field or stack of fields.
//   [parametres_loi, erreurs, residu, ordres, K_estime, K_ajuste, erreur_K, qD_qs] =
//       ajuster_cascade(champ, dx, type_loi, motif, angle, forme
//                       [, ordres [, fixes [, r_min [, plage [, mu_libre]]]]])
#include "ajustement_plugin.h"
#include "hote/frontiere.h"
#include "mex.h"

namespace {
constexpr const char* identifiant = "cascade:ajuster_cascade";
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  demande_calibration demande;
  if (const char* refus = valider_entrees(nlhs, nrhs, prhs, demande)) echouer(identifiant, refus);
  regler_fils();
  executer_protege(identifiant, [&] {
    const resultat_ajustement r = calibrer(demande);
    if (r.refus != nullptr) refuser(r.refus);
    avertir(r, demande.ajustement.type_loi);
    ecrire_sorties(r, nlhs, plhs);
  });
}
