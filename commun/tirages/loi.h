#pragma once
#include <cstdint>

namespace cascade {

// Multiplier law and pulse density: law 1 a = mu, b = sigma2; law 2 a = Temp;
// law 3 a = W0.
struct loi {
  int32_t type_loi = 0;
  double a = 0.0;
  double b = 0.0;
  double densite = 0.0;
};

}  // namespace cascade
