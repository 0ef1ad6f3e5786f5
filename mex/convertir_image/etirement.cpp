#include "conversion.h"

#include <cmath>

namespace cascade {

plage_champ mesurer_plage(const double* champ, std::size_t n) {
  plage_champ p{champ[0], champ[0]};
  for (std::size_t k = 1; k < n; ++k) {
    const double v = champ[k];
    if (v < p.minimum) p.minimum = v;
    if (v > p.maximum) p.maximum = v;
  }
  return p;
}

uint8_t octet_bas_hors_entier32(double v) {
  if (!std::isfinite(v)) return 0;
  double reste = std::fmod(std::trunc(v), 256.0);  // exact
  if (reste < 0.0) reste += 256.0;
  return static_cast<uint8_t>(reste);
}

etirement etirement_complet(plage_champ plage) {
  return {plage, 255 / (plage.maximum - plage.minimum), 0};
}

etirement etirement_borne(plage_champ plage, uint8_t bas, uint8_t haut) {
  const int32_t ecart = static_cast<int32_t>(haut) - static_cast<int32_t>(bas);
  return {plage, ecart / (plage.maximum - plage.minimum), bas};
}

void etirer(const double* champ, std::size_t n, const etirement& e, uint8_t* image) {
  const double minimum = e.plage.minimum;
  const double echelle = e.echelle;
  const double bas = e.bas;
  for (std::size_t k = 0; k < n; ++k) image[k] = octet_bas((champ[k] - minimum) * echelle + bas);
}

}  // namespace cascade
