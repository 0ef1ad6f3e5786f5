// simuler_cascade through our host, on small grids and pulse counts.
#include "tirages/constantes.h"
#include "harnais_plugin.h"

namespace {

using essai_fuzz::appel_fuzz;

bool raisonnable(const appel_fuzz& a) {
  if (a.entrees.size() < 8) return true;
  for (std::size_t i : {0, 1, 2, 3})
    if (!essai_fuzz::double_lisible(a, i)) return true;
  if (!essai_fuzz::double_lisible(a, 5, 2)) return true;
  const double x_max = essai_fuzz::premiere_double(a, 0), y_max = essai_fuzz::premiere_double(a, 1);
  const double r_min = essai_fuzz::premiere_double(a, 2), dx = essai_fuzz::premiere_double(a, 3);
  const double densite = essai_fuzz::premiere_double(a, 5, 2);
  // Grids and counts that the simulation refuses as too large are let through.
  const double colonnes = x_max / dx, lignes = y_max / dx;
  if (!(colonnes < 2147483647.0 && lignes < 2147483647.0)) return true;
  if ((std::trunc(colonnes) + 1.0) * (std::trunc(lignes) + 1.0) > 2147483647.0) return true;
  const double c = 1.0 / (r_min * r_min) - 1.0;
  const double candidats =
      ((2.0 * densite) / cascade::pi_decimal) * c * (x_max + 1.0) * (y_max + 1.0) + 0.5;
  if (!(candidats < 2147483648.0)) return true;
  // Outline pulses cost their point count each.
  const double points = a.entrees.size() > 8 ? static_cast<double>(a.entrees[8]->m) : 0.0;
  return std::fabs(colonnes) <= 64.0 && std::fabs(lignes) <= 64.0 &&
         std::fabs(candidats) <= 20000.0 && std::fabs(candidats) * (1.0 + points) <= 400000.0;
}

void controle(const hote_local::resultat& r, int nlhs) {
  if (nlhs >= 3) essai_fuzz::controler_simulation("simuler_cascade", r.sorties[1].get(), r.sorties[2].get());
}

}  // namespace

HARNAIS_PLUGIN("simuler_cascade", raisonnable, controle)
