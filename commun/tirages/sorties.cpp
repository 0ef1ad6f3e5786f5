#include "tirages/sorties.h"

namespace cascade {

void allocation_sorties(mxArray* plhs[], int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx) {
  plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(ny), static_cast<mwSize>(nx), mxREAL);
  *Qr = mxGetPr(plhs[0]);
  plhs[1] = mxCreateDoubleMatrix(6, static_cast<mwSize>(n), mxREAL);
  *tirages = tirages_de(mxGetPr(plhs[1]));
  if (nlhs != 5) return;
  plhs[3] = mxCreateDoubleMatrix(1, static_cast<mwSize>(nx), mxREAL);
  plhs[4] = mxCreateDoubleMatrix(1, static_cast<mwSize>(ny), mxREAL);
  // Each node coordinate is its index times dx, never a running sum.
  double* abscisses = mxGetPr(plhs[3]);
  for (int32_t i = 0; i < nx; ++i) abscisses[i] = static_cast<double>(i) * dx;
  double* ordonnees = mxGetPr(plhs[4]);
  for (int32_t j = 0; j < ny; ++j) ordonnees[j] = static_cast<double>(j) * dx;
}

besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny) {
  besoin_memoire besoin;
  besoin.ajouter(static_cast<std::uint64_t>(ny), static_cast<std::uint64_t>(nx), sizeof(double));
  besoin.ajouter(static_cast<std::uint64_t>(n), sizeof(tirage));
  if (nlhs == 5) besoin.ajouter(static_cast<std::uint64_t>(nx) + static_cast<std::uint64_t>(ny), sizeof(double));
  return besoin;
}

}  // namespace cascade
