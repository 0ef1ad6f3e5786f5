#include "analyse/fourier.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <vector>


namespace cascade {

namespace {

// Rows gathered together for their transforms: each column then gives a contiguous run
// of this many values, so that the gathering reads whole cache lines.
constexpr std::size_t lignes_par_bloc = 16;

// The transforms of the whole-sample mirror extensions (period L = 2(n - 1), the end
// values not repeated) of x and y, n values each (y null: zero): both transforms are
// real and even, so one complex transform of x + i y gives them as its real and
// imaginary parts; their first n values replace x and y.
void transformer_paire_miroir(const kissfft<double>& fft, double* x, double* y, std::size_t n,
                              std::vector<complexe>& z, std::vector<complexe>& Z) {
  const std::size_t L = 2 * (n - 1);
  for (std::size_t i = 0; i < n; ++i) z[i] = complexe(x[i], y != nullptr ? y[i] : 0.0);
  for (std::size_t i = n; i < L; ++i) z[i] = z[L - i];
  fft.transform(z.data(), Z.data());
  for (std::size_t u = 0; u < n; ++u) x[u] = Z[u].real();
  if (y != nullptr)
    for (std::size_t u = 0; u < n; ++u) y[u] = Z[u].imag();
}

}  // namespace

void transformer_2d_miroir(portee_appel& portee, double* r, std::size_t ny, std::size_t nx) {
  if (ny < 2 || nx < 2) return;
  const kissfft<double> modele_colonnes(2 * (ny - 1), false), modele_lignes(2 * (nx - 1), false);
  // Columns 2p and 2p + 1 together.
  par_blocs(portee, (nx + 1) / 2, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft = modele_colonnes;
    std::vector<complexe> z(2 * (ny - 1)), Z(2 * (ny - 1));
    for (std::size_t p = debut; p < fin; ++p) {
      double* y = 2 * p + 1 < nx ? r + (2 * p + 1) * ny : nullptr;
      transformer_paire_miroir(fft, r + 2 * p * ny, y, ny, z, Z);
    }
  });
  // Rows gathered in blocks, rows i0 + 2p and i0 + 2p + 1 of a block together.
  const std::size_t n_blocs = (ny + lignes_par_bloc - 1) / lignes_par_bloc;
  par_blocs(portee, n_blocs, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft = modele_lignes;
    std::vector<double> lignes(lignes_par_bloc * nx);
    std::vector<complexe> z(2 * (nx - 1)), Z(2 * (nx - 1));
    for (std::size_t b = debut; b < fin; ++b) {
      const std::size_t i0 = b * lignes_par_bloc, i1 = std::min(ny, i0 + lignes_par_bloc), m = i1 - i0;
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) lignes[(i - i0) * nx + j] = r[i + j * ny];
      for (std::size_t t = 0; t < m; t += 2)
        transformer_paire_miroir(fft, lignes.data() + t * nx, t + 1 < m ? lignes.data() + (t + 1) * nx : nullptr,
                                 nx, z, Z);
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) r[i + j * ny] = lignes[(i - i0) * nx + j];
    }
  });
}

void transformer_2d(portee_appel& portee, complexe* a, std::size_t ny, std::size_t nx, bool inverse) {
  if (ny == 0 || nx == 0) return;
  // A transform keeps a scratch buffer for its prime factors above 5: each task works
  // on a copy of its own.
  const kissfft<double> modele_colonnes(ny, inverse), modele_lignes(nx, inverse);
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft_colonnes = modele_colonnes;
    std::vector<complexe> sortie(ny);
    for (std::size_t j = debut; j < fin; ++j) {
      complexe* colonne = a + j * ny;
      fft_colonnes.transform(colonne, sortie.data());
      std::copy(sortie.begin(), sortie.end(), colonne);
    }
  });
  const std::size_t n_blocs = (ny + lignes_par_bloc - 1) / lignes_par_bloc;
  par_blocs(portee, n_blocs, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft_lignes = modele_lignes;
    std::vector<complexe> lignes(lignes_par_bloc * nx), sortie(nx);
    for (std::size_t b = debut; b < fin; ++b) {
      const std::size_t i0 = b * lignes_par_bloc, i1 = std::min(ny, i0 + lignes_par_bloc), m = i1 - i0;
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) lignes[(i - i0) * nx + j] = a[i + j * ny];
      for (std::size_t t = 0; t < m; ++t) {
        fft_lignes.transform(lignes.data() + t * nx, sortie.data());
        std::copy(sortie.begin(), sortie.end(), lignes.begin() + static_cast<std::ptrdiff_t>(t * nx));
      }
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) a[i + j * ny] = lignes[(i - i0) * nx + j];
    }
  });
}

double frequence_discrete(std::size_t a, std::size_t n) {
  const double f = a <= n / 2 ? static_cast<double>(a) : static_cast<double>(a) - static_cast<double>(n);
  return f / static_cast<double>(n);
}

}  // namespace cascade
