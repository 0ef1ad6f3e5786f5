// simuler_fenetre: a window of the field that simuler_cascade makes with a given seed.
#include "fenetre_plugin.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::simuler_fenetre {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_fenetre d;
  const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, d);
  if (d.simulation.avertir_convergence)
    a.hote->avertir(identifiant_convergence, message_convergence);
  if (refus != nullptr) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    simuler_fenetre(portee, d, a.nlhs, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::simuler_fenetre

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  // The seed is an input and the generator the window's own: its calls share nothing.
  static const plugin p{"simuler_fenetre", "cascade:simuler_fenetre", &simuler_fenetre::executer,
                        etat_partage::aucun};
  return p;
}
