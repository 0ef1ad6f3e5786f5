// theorie_cascade: the exact statistics of the field a simulation makes, or of each zone
// of a zone list. The form follows from the argument count:
//   [K, lambda, moments, ...] = theorie_cascade(x_max, y_max, r_min, dx, type_loi,
//                                               parametres_loi, motif, angle, forme [, q [, n]])
//   [K, lambda, moments, ...] = theorie_cascade(Z, r_min [, q [, n]])
#include "hote/frontiere.h"
#include "hote/interface.h"
#include "theorie_plugin.h"

namespace cascade::theorie_cascade {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_theorie d;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, d)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&] { ecrire_theorie(d, a.nlhs, *a.hote); });
}

}  // namespace
}  // namespace cascade::theorie_cascade

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"theorie_cascade", "cascade:theorie_cascade", &theorie_cascade::executer};
  return p;
}
