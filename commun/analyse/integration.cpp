#include "analyse/integration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyse/fourier.h"

namespace cascade {

namespace {

// The period along an axis of n nodes.
std::size_t periode(std::size_t n, bool periodique) { return periodique ? n : 2 * (n - 1); }

// The node of the field that index a of the period holds: itself, or its mirror image.
std::size_t source(std::size_t a, std::size_t n) { return a < n ? a : 2 * (n - 1) - a; }

}  // namespace

std::size_t taille_transformee(std::size_t ny, std::size_t nx, bool periodique) {
  return periode(ny, periodique) * periode(nx, periodique);
}

void integrer(const double* champ, std::size_t ny, std::size_t nx, const demande_integration& d,
              double* sortie) {
  if (d.H == 0.0) {
    std::copy(champ, champ + ny * nx, sortie);
    return;
  }
  const std::size_t Ny = periode(ny, d.periodique), Nx = periode(nx, d.periodique);
  tableau_complexe a(Ny * Nx);
  par_blocs(Nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j) {
      const double* colonne = champ + source(j, nx) * ny;
      for (std::size_t i = 0; i < Ny; ++i) a[i + j * Ny] = colonne[source(i, ny)];
    }
  });
  transformer_2d(a.data(), Ny, Nx);
  // |k|^-H = |f|^-H dx^H on every mode but k = 0, f in cycles per node. |k| is even in
  // each frequency (the frequency of index N - a is minus that of a, exactly), so the
  // factors of a quarter of the modes serve all, and the product keeps the transform of
  // a real field that of a real field.
  const double echelle = std::pow(d.dx, d.H);
  const std::size_t my = Ny / 2 + 1, mx = Nx / 2 + 1;
  std::vector<double> facteurs(my * mx);
  par_blocs(mx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j) {
      const double fx = frequence_discrete(j, Nx);
      for (std::size_t i = 0; i < my; ++i) {
        const double fy = frequence_discrete(i, Ny);
        facteurs[i + j * my] = std::pow(std::sqrt(fx * fx + fy * fy), -d.H) * echelle;
      }
    }
  });
  facteurs[0] = 1.0;  // k = 0: the mean kept
  par_blocs(Nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j) {
      const double* colonne = facteurs.data() + std::min(j, Nx - j) * my;
      for (std::size_t i = 0; i < Ny; ++i) a[i + j * Ny] *= colonne[std::min(i, Ny - i)];
    }
  });
  transformer_2d(a.data(), Ny, Nx, true);
  const double total = static_cast<double>(Ny) * static_cast<double>(Nx);
  par_blocs(nx, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t j = debut; j < fin; ++j)
      for (std::size_t i = 0; i < ny; ++i) sortie[i + j * ny] = a[i + j * Ny].real() / total;
  });
}

}  // namespace cascade
