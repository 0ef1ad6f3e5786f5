// zoomer_cascade: refines a frame of a simulation zone by zone down to a smaller size.
#include "alea/graine.h"
#include "hote/frontiere.h"
#include "hote/interface.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_zoom demande;
  const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande);
  if (refus == nullptr) refus = lire_graine(a.hote->variable(variable_graine), demande.graine);
  if (refus != nullptr) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    contexte_pris pris(demande.graine, reglage);
    zoomer(portee, pris.contexte, demande, a.nlhs, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::zoomer_cascade

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"zoomer_cascade", "cascade:zoomer_cascade", &zoomer_cascade::executer};
  return p;
}
