// composer_zones through our host: both modes, any inputs (no field is computed).
#include "harnais_plugin.h"

namespace {

void controle(const hote_local::resultat& r, int) {
  essai_fuzz::controler_simulation("composer_zones", r.sorties[0].get(), r.sorties[1].get());
}

}  // namespace

HARNAIS_PLUGIN("composer_zones", nullptr, controle)
