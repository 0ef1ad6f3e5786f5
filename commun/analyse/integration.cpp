#include "analyse/integration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyse/fourier.h"

namespace cascade {

namespace {

// Multiplies the ny x nx values of a (complex or real), mode (i, j) at i + j * ny, by
// |k|^-H = |f|^-H dx^H, f in cycles per node on a period Ny x Nx, and mode (0, 0) by 1
// (the mean kept). Indices beyond half a period stand for the negative frequencies,
// whose factors are those of N - i (exactly: the frequency of index N - a is minus that
// of a), so the factors of the modes up to half a period serve all.
template <class Valeur>
void appliquer_facteurs(portee_appel& portee, Valeur* a, std::size_t ny, std::size_t nx, std::size_t Ny, std::size_t Nx,
                        const demande_integration& d) {
  const double echelle = std::pow(d.dx, d.H);
  const std::size_t my = std::min(ny, Ny / 2 + 1), mx = std::min(nx, Nx / 2 + 1);
  std::vector<double> facteurs(my * mx);
  par_blocs(portee, mx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j) {
      const double fx = frequence_discrete(j, Nx);
      for (std::size_t i = 0; i < my; ++i) {
        const double fy = frequence_discrete(i, Ny);
        facteurs[i + j * my] = std::pow(std::sqrt(fx * fx + fy * fy), -d.H) * echelle;
      }
    }
  });
  facteurs[0] = 1.0;
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j) {
      const double* colonne = facteurs.data() + std::min(j, Nx - j) * my;
      for (std::size_t i = 0; i < ny; ++i) a[i + j * ny] *= colonne[std::min(i, Ny - i)];
    }
  });
}

void integrer_periodique(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, const demande_integration& d,
                         double* sortie) {
  tableau_complexe a(ny * nx);
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut * ny; k < fin * ny; ++k) a[k] = champ[k];
  });
  transformer_2d(portee, a.data(), ny, nx);
  appliquer_facteurs(portee, a.data(), ny, nx, ny, nx, d);
  transformer_2d(portee, a.data(), ny, nx, true);
  const double total = static_cast<double>(ny) * static_cast<double>(nx);
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut * ny; k < fin * ny; ++k) sortie[k] = a[k].real() / total;
  });
}

// The mirrored period's transform is real and even: its first ny x nx values, in place
// in sortie, hold it all.
void integrer_miroir(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, const demande_integration& d,
                     double* sortie) {
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    std::copy(champ + debut * ny, champ + fin * ny, sortie + debut * ny);
  });
  transformer_2d_miroir(portee, sortie, ny, nx);
  const std::size_t Ny = 2 * (ny - 1), Nx = 2 * (nx - 1);
  appliquer_facteurs(portee, sortie, ny, nx, Ny, Nx, d);
  transformer_2d_miroir(portee, sortie, ny, nx);
  const double total = static_cast<double>(Ny) * static_cast<double>(Nx);
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut * ny; k < fin * ny; ++k) sortie[k] = sortie[k] / total;
  });
}

}  // namespace

std::size_t taille_transformee(std::size_t ny, std::size_t nx, bool periodique) {
  return periodique ? ny * nx : 0;
}

void integrer(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
              const demande_integration& d, double* sortie) {
  if (d.H == 0.0) {
    std::copy(champ, champ + ny * nx, sortie);
    return;
  }
  if (d.periodique) integrer_periodique(portee, champ, ny, nx, d, sortie);
  else integrer_miroir(portee, champ, ny, nx, d, sortie);
}

}  // namespace cascade
