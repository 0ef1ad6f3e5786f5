// simuler_cascade through our host, on small grids and pulse counts.
#include "harnais_plugin.h"
#include "simulation_fuzz.h"

namespace {

using essai_fuzz::appel_fuzz;

bool raisonnable(const appel_fuzz& a) { return essai_fuzz::simulation_raisonnable(a, 0); }

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (!essai_fuzz::parametres_simulation_finis(a, 0))
    essai_fuzz::defaut("simuler_cascade", "appel accepte avec un parametre non fini");
  // The result holds max(nlhs, 1) slots, so sorties[2] exists only from nlhs = 3 on; with nlhs = 2
  // the last valid index is 1 and this check would read past the end.
  if (a.nlhs >= 3)
    essai_fuzz::controler_simulation("simuler_cascade", r.sorties[1].get(), r.sorties[2].get());
}

}  // namespace

HARNAIS_PLUGIN("simuler_cascade", raisonnable, controle)
