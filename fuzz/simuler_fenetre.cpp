// simuler_fenetre through our host, on the small grids and pulse counts of the
// simulation's harness: an accepted window read finite inputs and returns a field of
// its size with a draw matrix and zone list the plug-ins accept.
#include "harnais_plugin.h"
#include "simulation_fuzz.h"

namespace {

using essai_fuzz::appel_fuzz;

// The window and the seed come first.
constexpr std::size_t debut_simulation = 2;

bool raisonnable(const appel_fuzz& a) {
  return essai_fuzz::simulation_raisonnable(a, debut_simulation);
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (!(essai_fuzz::valeurs_finies(a, 0) && essai_fuzz::valeurs_finies(a, 1, 0, 1) &&
        essai_fuzz::parametres_simulation_finis(a, debut_simulation)))
    essai_fuzz::defaut("simuler_fenetre", "appel accepte avec un parametre non fini");
  if (a.nlhs < 3) return;
  const mxArray* Qr = r.sorties[0].get();
  if (static_cast<double>(Qr->n) != essai_fuzz::premiere_double(a, 0, 2) ||
      static_cast<double>(Qr->m) != essai_fuzz::premiere_double(a, 0, 3))
    essai_fuzz::defaut("simuler_fenetre", "champ rendu d'une autre taille que la fenetre");
  essai_fuzz::controler_simulation("simuler_fenetre", r.sorties[1].get(), r.sorties[2].get());
}

}  // namespace

HARNAIS_PLUGIN("simuler_fenetre", raisonnable, controle)
