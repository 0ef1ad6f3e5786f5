// composer_zones: cuts a simulation to an outline (3 inputs) or inserts a cut
// simulation into another one (4 inputs).
#include "composition.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::composer_zones {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_composition demande;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande)) return {refus};
  return executer_protege([&] {
    if (demande.insertion)
      inserer(demande, *a.hote);
    else
      decouper(demande, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::composer_zones

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"composer_zones", "cascade:composer_zones", &composer_zones::executer};
  return p;
}
