#include "analyse/integration.h"

#include <algorithm>
#include <cmath>

#include "analyse/fourier.h"

namespace cascade {

namespace {

// |k|^-H = |f|^-H dx^H for the mode of frequencies fy, fx in cycles per node, echelle
// being dx^H: |f|^-H as exp(-H/2 log |f|^2), within a few units of the last place.
inline double facteur(double fy, double fx, double H, double echelle) {
  return std::exp(-0.5 * H * std::log(fx * fx + fy * fy)) * echelle;
}

void integrer_periodique(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, const demande_integration& d,
                         double* sortie) {
  const double echelle = std::pow(d.dx, d.H);
  // Row u of the half spectrum: the factor of column j is that of nx - j (the frequency
  // of index nx - j is exactly minus that of j), and mode (0, 0) keeps the mean.
  const filtre_ligne<complexe> filtre = [&](std::size_t u, complexe* ligne) {
    const double fy = frequence_discrete(u, ny);
    for (std::size_t j = 0; 2 * j <= nx; ++j) {
      const double f = u == 0 && j == 0 ? 1.0 : facteur(fy, frequence_discrete(j, nx), d.H, echelle);
      ligne[j] *= f;
      if (j > 0 && nx - j != j) ligne[nx - j] *= f;
    }
  };
  filtrer_2d_periodique(portee, champ, ny, nx, filtre, sortie);
}

// The modes of the mirrored period 2(ny - 1) x 2(nx - 1) that its ny x nx values hold
// are those of frequencies i / 2(ny - 1) and j / 2(nx - 1).
void integrer_miroir(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, const demande_integration& d,
                     double* sortie) {
  const double echelle = std::pow(d.dx, d.H);
  const std::size_t Ny = 2 * (ny - 1), Nx = 2 * (nx - 1);
  const filtre_ligne<double> filtre = [&](std::size_t i, double* ligne) {
    const double fy = frequence_discrete(i, Ny);
    for (std::size_t j = 0; j < nx; ++j)
      ligne[j] *= i == 0 && j == 0 ? 1.0 : facteur(fy, frequence_discrete(j, Nx), d.H, echelle);
  };
  filtrer_2d_miroir(portee, champ, ny, nx, filtre, sortie);
}

}  // namespace

std::size_t taille_transformee(std::size_t ny, std::size_t nx, bool periodique) {
  return periodique ? taille_demi_spectre(ny, nx) : 0;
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
