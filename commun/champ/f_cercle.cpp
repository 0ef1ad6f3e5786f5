// Open disc of diameter r.
#include "champ/grille.h"
#include "champ/noyaux.h"

namespace cascade {

void f_cercle(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double W = t.W;
  parcourir_disque(ctx, p, t, [W](double& noeud, double) { noeud = noeud * W; });
}

}  // namespace cascade
