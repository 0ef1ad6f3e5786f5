#pragma once
// The simulation's inputs from position debut of a call on: the filter of the calls cheap
// enough to make, and whether an accepted call read only finite parameters. Shared by
// the harnesses of simuler_cascade (debut 0) and simuler_fenetre (after its window and
// seed).
#include <cmath>
#include <cstddef>

#include "harnais_plugin.h"
#include "lois/lois.h"
#include "tirages/constantes.h"

namespace essai_fuzz {

inline bool simulation_raisonnable(const appel_fuzz& a, std::size_t debut) {
  if (a.entrees.size() < debut + 8) return true;
  for (std::size_t i : {0, 1, 2, 3})
    if (!double_lisible(a, debut + i)) return true;
  if (!double_lisible(a, debut + 5, 2)) return true;
  const double x_max = premiere_double(a, debut), y_max = premiere_double(a, debut + 1);
  const double r_min = premiere_double(a, debut + 2), dx = premiere_double(a, debut + 3);
  const double densite = premiere_double(a, debut + 5, 2);
  // Grids and counts that the simulation refuses as too large are let through.
  const double colonnes = x_max / dx, lignes = y_max / dx;
  if (!(colonnes < 2147483647.0 && lignes < 2147483647.0)) return true;
  if ((std::trunc(colonnes) + 1.0) * (std::trunc(lignes) + 1.0) > 2147483647.0) return true;
  const double c = 1.0 / (r_min * r_min) - 1.0;
  const double candidats =
      ((2.0 * densite) / cascade::pi_decimal) * c * (x_max + 1.0) * (y_max + 1.0) + 0.5;
  if (!(candidats < 2147483648.0)) return true;
  // Outline pulses cost their point count each.
  const double points =
      a.entrees.size() > debut + 8 ? static_cast<double>(a.entrees[debut + 8]->m) : 0.0;
  return std::fabs(colonnes) <= 64.0 && std::fabs(lignes) <= 64.0 &&
         std::fabs(candidats) <= 20000.0 && std::fabs(candidats) * (1.0 + points) <= 400000.0;
}

// An accepted call read only finite parameters: the four scalars, the law parameters
// that its law reads (b only for the laws that read it), the ellipse values and the profile samples.
inline bool parametres_simulation_finis(const appel_fuzz& a, std::size_t debut) {
  for (std::size_t i : {0, 1, 2, 3})
    if (!valeurs_finies(a, debut + i, 0, 1)) return false;
  const double type_loi = std::trunc(premiere_double(a, debut + 4));
  if (!valeurs_finies(a, debut + 5, 0, 1) || !valeurs_finies(a, debut + 5, 2, 1)) return false;
  const bool connue = type_loi >= cascade::premiere_loi && type_loi <= cascade::derniere_loi;
  if (connue && cascade::description_de_loi(static_cast<cascade::type_de_loi>(type_loi))->b_lu &&
      !valeurs_finies(a, debut + 5, 1, 1))
    return false;
  const double motif = std::trunc(premiere_double(a, debut + 6));
  if (motif == 7.0) return valeurs_finies(a, debut + 8, 0, 3);
  if (motif >= 5.0) return valeurs_finies(a, debut + 8);
  return true;
}

}  // namespace essai_fuzz
