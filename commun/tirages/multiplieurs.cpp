#include "tirages/multiplieurs.h"

#include <cmath>

#include "alea/alea.h"

namespace cascade {

void tirer_multiplieurs(const position_tiree* positions, int32_t n, tirage* tirages, loi l,
                        int32_t motif, int32_t angle, int32_t code_noyau,
                        int32_t indice_forme, int32_t indice_zone) {
  // Angles and identifiers first, for every draw; W is left for the law's pass.
  for (int32_t k = 0; k < n; ++k) {
    tirage& t = tirages[k];
    t.x = positions[k].x;
    t.y = positions[k].y;
    t.r = positions[k].r;
    t.theta = randu() * 6.28318530717958;
    t.motif = static_cast<uint8_t>(motif);
    t.angle = static_cast<uint8_t>(angle);
    t.code_noyau = static_cast<int16_t>(code_noyau);
    t.indice_zone = static_cast<int16_t>(indice_zone);
    t.indice_forme = static_cast<int16_t>(indice_forme);
  }
  switch (l.type_loi) {
    case 1: {
      const double s = std::sqrt(l.b);
      for (int32_t k = 0; k < n; ++k) {
        const double G = randn();
        tirages[k].W = std::exp(l.a + s * G);
      }
      break;
    }
    case 2: {
      const double q = std::pow(l.a + 1.0, 1.0 / l.a);
      for (int32_t k = 0; k < n; ++k) tirages[k].W = std::pow(q * randu(), l.a);
      break;
    }
    case 3:
      for (int32_t k = 0; k < n; ++k) tirages[k].W = l.a;
      break;
    default:
      break;
  }
}

}  // namespace cascade
