/*
 * Screens a multiplier law, then derives from it the normalisation and the candidate counts. The
 * range check comes first and the finiteness check completes it; normalisation tests nothing
 * itself and relies on accepted parameters.
 */
#include "tirages/loi.h"

#include <cmath>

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
  // Each test is a negated acceptance because NaN fails every ordered comparison; densite <= 0.0
  // would let it through.
  if (!(l.densite > 0.0)) return "La parametre de densite de la loi doit etre strictement positif !";
  switch (l.type_loi) {
    case type_de_loi::log_normale:
      if (!(l.b >= 0.0)) return "Le parametre sigma2 doit etre positif !";
      return nullptr;
    case type_de_loi::puissance_uniforme:
      if (!(l.a > 0.0)) return "Le parametre Temp doit etre strictement positif !";
      return nullptr;
    case type_de_loi::constante:
      if (!(l.a >= 0.0 && l.a < 1.0))
        return "Le parametre W0 doit etre positif et strictement inferieur a 1 !";
      return nullptr;
  }
  return message_loi_inconnue;
}

const char* refus_parametres_non_finis(const loi& l) {
  switch (l.type_loi) {
    case type_de_loi::log_normale:
      // mu has no range check, and an infinite sigma2 or Temp passes its own, hence these tests.
      if (!std::isfinite(l.a)) return "Le parametre mu doit etre fini !";
      if (!std::isfinite(l.b)) return "Le parametre sigma2 doit etre fini !";
      break;
    case type_de_loi::puissance_uniforme:
      if (!std::isfinite(l.a)) return "Le parametre Temp doit etre fini !";
      break;
    case type_de_loi::constante:
      break;
  }
  return nullptr;
}

normalisation_loi normalisation(const loi& l) {
  const double a = l.a, b = l.b, d = l.densite;
  normalisation_loi n;
  switch (l.type_loi) {
    case type_de_loi::log_normale:
      // exp(a + b/2) is the mean of W and exp(2(a + b)) the mean of W². With a = -b/2 the mean is
      // 1 and L is 0.
      n.L = d * (1.0 - std::exp(a + 0.5 * b));
      n.K = -d * (std::exp(2.0 * (a + b)) - 1.0);
      break;
    case type_de_loi::puissance_uniforme:
      n.L = 0.0;
      // The mean of W is 1, hence L = 0, and that of W² is (a + 1)²/(2a + 1): a = 1, d = 3 gives K
      // = -3·(4/3 - 1) = -1.
      n.K = -d * ((a + 1.0) * (a + 1.0) / (2.0 * a + 1.0) - 1.0);
      break;
    default:
      n.L = d * (1.0 - a);
      n.K = -d * ((1.0 - a) * (1.0 - a));
      break;
  }
  return n;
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
