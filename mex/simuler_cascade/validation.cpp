// Checks of the simulation entry: its argument counts, the simulation's inputs, then the
// memory needed before any pulse is drawn.
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "simulation.h"

namespace cascade::simuler_cascade {

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            parametres_simulation& p) {
  if (nrhs != 8 && nrhs != 9) return "Il faut huit ou neuf arguments en entree !";
  if (nlhs != 3 && nlhs != 5) return "Il faut trois ou cinq arguments en sortie !";
  if (const char* m =
          valider_entrees_simulation(nrhs, prhs, p, "Il faut neuf arguments en entree !"))
    return m;
  if (!memoire_suffisante(besoin_avant_tirage(nlhs, p.nx, p.ny, p))) return message_memoire;
  return nullptr;
}

}  // namespace cascade::simuler_cascade
