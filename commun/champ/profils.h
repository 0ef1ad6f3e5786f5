#pragma once
// The shaper motifs' profiles, written once: the field's kernels and the theory's
// integrals evaluate these, operation for operation.
#include <cmath>
#include <cstdint>

#include "tirages/constantes.h"

namespace cascade {

// Motif 3: cos(d·π/r)² at the distance d from the centre of a pulse of diameter r.
inline double profil_cos_carre(double d, double r) {
  const double k = std::cos((d * pi_decimal) / r);
  return k * k;
}

// Motif 4: the bump exp(1 − 1/(1.000000000001 − q²)), q the squared distance over the
// squared radius.
inline double profil_exp(double q) { return std::exp(1.0 - 1.0 / (1.000000000001 - q * q)); }

// Motif 8: the samples v[0..k_max+1] interpolated linearly at rho, the distance over the
// diameter (0 <= rho <= 0.5); pas = k_max + 1 steps from the centre to the edge.
inline double profil_echantillonne(const double* v, double pas, int32_t k_max, double rho) {
  const double u = (rho + rho) * pas;
  int32_t k = static_cast<int32_t>(u);
  if (k > k_max) k = k_max;
  return v[k] + (u - static_cast<double>(k)) * (v[k + 1] - v[k]);
}

}  // namespace cascade
