/*
 * Creates the host arrays a simulation writes its results into and computes how many bytes they
 * take. Both functions apply the same sizes and the same test on nlhs, so a change to one array
 * must be made in both.
 */
#include "tirages/sorties.h"

namespace cascade {

void allocation_sorties(hote::hote_appel& hote, int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx) {
  *Qr = hote.creer_doubles(0, static_cast<std::size_t>(ny), static_cast<std::size_t>(nx));
  *tirages = tirages_de(hote.creer_doubles(1, 6, static_cast<std::size_t>(n)));
  // Position 2 is not created here for any nlhs, and the coordinate rows exist only when nlhs is
  // exactly 5.
  if (nlhs != 5) return;
  double* abscisses = hote.creer_doubles(3, 1, static_cast<std::size_t>(nx));
  double* ordonnees = hote.creer_doubles(4, 1, static_cast<std::size_t>(ny));
  // Each node coordinate is its index times dx, never a running sum.
  for (int32_t i = 0; i < nx; ++i) abscisses[i] = static_cast<double>(i) * dx;
  for (int32_t j = 0; j < ny; ++j) ordonnees[j] = static_cast<double>(j) * dx;
}

besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny) {
  besoin_memoire besoin;
  besoin.ajouter(static_cast<std::uint64_t>(ny), static_cast<std::uint64_t>(nx), sizeof(double));
  besoin.ajouter(static_cast<std::uint64_t>(n), sizeof(tirage));
  // Both counts are widened before the addition, so the sum cannot overflow 32 bits.
  if (nlhs == 5) besoin.ajouter(static_cast<std::uint64_t>(nx) + static_cast<std::uint64_t>(ny), sizeof(double));
  return besoin;
}

}  // namespace cascade
