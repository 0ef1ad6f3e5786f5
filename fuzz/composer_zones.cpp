// composer_zones through our host: both modes, any inputs (no field is computed).
#include "harnais_plugin.h"

namespace {

void controle(const essai_fuzz::appel_fuzz&, const hote_local::resultat& r) {
  essai_fuzz::controler_simulation("composer_zones", r.sorties[0].get(), r.sorties[1].get());
}

}  // namespace

HARNAIS_PLUGIN("composer_zones", nullptr, controle)
