// Shaper with the squared-cosine profile cos(d·π/r)² on the open disc of diameter r.
#include <cmath>

#include "champ/grille.h"
#include "champ/noyaux.h"
#include "tirages/constantes.h"

namespace cascade {

void f_shaper_cos_carre(const contexte_champ& ctx, const position_tiree& p, const tirage& t) {
  const double r = t.r;
  const double l = log_multiplieur(t.W);
  parcourir_disque(ctx, p, t, [r, l](double& noeud, double d2) {
    const double k = std::cos((std::sqrt(d2) * pi_decimal) / r);
    noeud = noeud + l * (k * k);
  });
}

}  // namespace cascade
