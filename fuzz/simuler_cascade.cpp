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

// An accepted call read only finite parameters: the four scalars, the law parameters
// that its law reads (b only for law 1), the ellipse values and the profile samples.
bool parametres_finis(const appel_fuzz& a) {
  using essai_fuzz::valeurs_finies;
  for (std::size_t i : {0, 1, 2, 3})
    if (!valeurs_finies(a, i, 0, 1)) return false;
  const double type_loi = std::trunc(essai_fuzz::premiere_double(a, 4));
  if (!valeurs_finies(a, 5, 0, 1) || !valeurs_finies(a, 5, 2, 1)) return false;
  if (type_loi == 1.0 && !valeurs_finies(a, 5, 1, 1)) return false;
  const double motif = std::trunc(essai_fuzz::premiere_double(a, 6));
  if (motif == 7.0) return valeurs_finies(a, 8, 0, 3);
  if (motif >= 5.0) return valeurs_finies(a, 8);
  return true;
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  if (!parametres_finis(a))
    essai_fuzz::defaut("simuler_cascade", "appel accepte avec un parametre non fini");
  if (a.nlhs >= 3)
    essai_fuzz::controler_simulation("simuler_cascade", r.sorties[1].get(), r.sorties[2].get());
}

}  // namespace

HARNAIS_PLUGIN("simuler_cascade", raisonnable, controle)
