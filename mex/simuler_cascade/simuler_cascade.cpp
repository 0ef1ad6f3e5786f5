// simuler_cascade: a compound Poisson cascade field over [0, x_max] × [0, y_max].
#include "alea/graine.h"
#include "hote/frontiere.h"
#include "hote/interface.h"
#include "simulation.h"

namespace cascade::simuler_cascade {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  parametres_simulation p;
  const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, p);
  // The seed is read only when the inputs have passed, so an input's message takes precedence.
  if (refus == nullptr) refus = lire_graine(a.hote->variable(variable_graine), p.graine);
  // The warning comes before the refusal because the flag may be set even though a later check
  // failed.
  if (p.avertir_convergence) a.hote->avertir(identifiant_convergence, message_convergence);
  if (refus != nullptr) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    // pris is a local declared ahead of the call, so it outlives simuler, which works on its
    // context by reference.
    contexte_pris pris(p.graine, reglage);
    simuler(portee, pris.contexte, p, a.nlhs, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::simuler_cascade

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"simuler_cascade", "cascade:simuler_cascade", &simuler_cascade::executer};
  return p;
}
