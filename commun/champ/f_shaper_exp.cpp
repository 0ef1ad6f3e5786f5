// Shaper with the bump exp(1 − 1/(1.000000000001 − q²)), q the relative squared distance.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"
#include "champ/profils.h"

namespace cascade {

void f_shaper_exp(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double R2 = (t.r * t.r) * 0.25;
  const double l = log_multiplieur(t.W);
  parcourir_disque(ctx, p, t, [R2, l](double& noeud, double d2) {
    const double q = d2 / R2;
    noeud = noeud + l * profil_exp(q);
  });
}

}  // namespace cascade
