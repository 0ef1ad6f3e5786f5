#include "tirages/loi.h"

#include <cmath>

#include "lois/lois.h"
#include "tirages/constantes.h"

namespace cascade {

bool loi_connue(double type_loi) {
  // Exact comparison with 1.0, 2.0 and 3.0, so 2.5 or NaN matches no law and the double is never
  // cast to the enum.
  for (int32_t t = premiere_loi; t <= derniere_loi; ++t)
    if (type_loi == static_cast<double>(t)) return true;
  return false;
}

const char* refus_parametres_loi(const loi& l) {
  if (!(l.densite > 0.0)) return "La parametre de densite de la loi doit etre strictement positif !";
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr ? message_loi_inconnue : d->refus(l);
}

const char* refus_parametres_non_finis(const loi& l) {
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr ? nullptr : d->refus_non_fini(l);
}

normalisation_loi normalisation(const loi& l) {
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr ? normalisation_loi{} : d->normalisation(l);
}

// The final 0.5 makes the later truncation round to nearest: 12.7 becomes 13.2, then 13.
double candidats_simulation(double densite, double c, double x_max, double y_max) {
  // Plain products, left to right: the simulation's count is written without fusion.
  return ((2.0 * densite) / pi_decimal) * c * (x_max + 1.0) * (y_max + 1.0) + 0.5;
}

double candidats_zoom(double densite, double c, double cote_x, double cote_y) {
  // The zoom's count is written as a fused multiply-add of the last side and the half.
  return std::fma(cote_y, ((2.0 * densite) / pi_decimal) * c * cote_x, 0.5);
}

}  // namespace cascade
