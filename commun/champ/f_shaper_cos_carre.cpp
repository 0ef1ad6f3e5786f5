// Shaper with the squared-cosine profile cos(d·π/r)² on the open disc of diameter r.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"
#include "champ/profils.h"

namespace cascade {

void f_shaper_cos_carre(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double r = t.r;
  const double l = log_multiplieur(t.W);
  parcourir_disque(ctx, p, t, [r, l](double& noeud, double d2) {
    noeud = noeud + l * profil_cos_carre(std::sqrt(d2), r);
  });
}

}  // namespace cascade
