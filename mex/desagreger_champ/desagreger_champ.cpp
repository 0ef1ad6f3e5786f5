// desagreger_champ: fine fields that keep a coarse field's means, with a cascade's small
// scales.
#include <cstddef>

#include "desagregation_plugin.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::desagreger_champ {
namespace {

// The fine field: a matrix for one time, a stack for several.
double* creer_sortie(const grille_desagregation& g, hote::hote_appel& hote) {
  if (g.n_temps == 1) return hote.creer_doubles(0, g.lignes_fines(), g.colonnes_fines());
  return hote.creer_doubles_pile(0, g.lignes_fines(), g.colonnes_fines(), g.n_temps);
}

hote::issue_appel executer(const hote::appel& a) {
  demande_plugin d;
  const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, d);
  if (d.desagregation.simulation.avertir_convergence)
    a.hote->avertir(identifiant_convergence, message_convergence);
  if (refus != nullptr) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    demande_desagregation& r = d.desagregation;
    if (d.ajuster) {
      if (const char* m = ajuster_depuis_grossier(portee, r)) refuser(m);
      if (r.simulation.avertir_convergence)
        a.hote->avertir(identifiant_convergence, message_convergence);
    }
    double* F = creer_sortie(r.grille, *a.hote);
    if (a.nlhs == 2) {
      // The law's parameters used, given or fitted.
      double* p = a.hote->creer_doubles(1, 1, 3);
      p[0] = r.simulation.loi.a;
      p[1] = r.simulation.loi.b;
      p[2] = r.simulation.loi.densite;
    }
    desagreger(portee, r, F);
  });
}

}  // namespace
}  // namespace cascade::desagreger_champ

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  // The seed is an input and the draws the window core's own generator's: its calls
  // share nothing.
  static const plugin p{"desagreger_champ", "cascade:desagreger_champ", &desagreger_champ::executer,
                        etat_partage::aucun};
  return p;
}
