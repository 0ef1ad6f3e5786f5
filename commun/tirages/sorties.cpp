/*
 * Computes node coordinates into the caller's arrays and tallies the bytes of the outputs, without
 * creating any array itself.
 */
#include "tirages/sorties.h"

namespace cascade {

void ecrire_lignes_noeuds(int32_t i0, int32_t j0, int32_t nx, int32_t ny, double dx, double* x,
                          double* y) {
  // The index sum is an int32_t, so i0 + nx - 1 must fit; i0 = -2, dx = 0.5 gives -1, -0.5, 0.
  for (int32_t i = 0; i < nx; ++i) x[i] = static_cast<double>(i0 + i) * dx;
  for (int32_t j = 0; j < ny; ++j) y[j] = static_cast<double>(j0 + j) * dx;
}

besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny) {
  besoin_memoire besoin;
  besoin.ajouter(static_cast<std::uint64_t>(ny), static_cast<std::uint64_t>(nx), sizeof(double));
  besoin.ajouter(static_cast<std::uint64_t>(n), sizeof(tirage));
  // Widening before the sum keeps nx + ny from overflowing int32_t; nx = 3, ny = 2 adds 5 doubles.
  if (nlhs == 5) besoin.ajouter(static_cast<std::uint64_t>(nx) + static_cast<std::uint64_t>(ny), sizeof(double));
  return besoin;
}

}  // namespace cascade
