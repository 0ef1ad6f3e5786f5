#pragma once
// Node coordinates and column access shared by the kernels.
#include <cstddef>
#include <cstdint>

#include "champ/champ.h"

namespace cascade {

// First element of column i of the field.
inline double* colonne_Qr(const contexte_champ& ctx, int32_t i) {
  return ctx.Qr + static_cast<std::ptrdiff_t>(i) * ctx.ny;
}

// Offset of node index k from a centre coordinate: k·dx − centre.
inline double ecart(int32_t k, double dx, double centre) {
  return static_cast<double>(k) * dx - centre;
}

// ln W', with W' = 1e-12 when W is exactly 0.
double log_multiplieur(double W);

}  // namespace cascade
