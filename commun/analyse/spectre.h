#pragma once
// The angle-integrated power spectrum of a field or of a stack of realisations, through
// KissFFT (header-only, in double precision), and its slope.
#include <cstddef>
#include <vector>

#include "analyse/estimateurs.h"

namespace cascade {

// The largest size not above n whose only prime factors are 2, 3 and 5: the spectrum
// uses the first such rows and columns, so that every transform is fast.
std::size_t taille_rapide(std::size_t n);

// E(k) at the wavenumbers k_n = n / (N dx), n = 1 .. N / 2 with N = min(ny', nx') of the
// fast sizes: the sum over the modes whose wavenumber rounds to k_n of |F|^2 / (ny' nx')^2,
// divided by the ring width 1 / (N dx), so that the sum of E dk is about the variance.
// The field's mean is removed first; NaN nodes count as the mean (no fluctuation). The
// ensemble spectrum is the mean of the realisations'.
// The field is read as the estimators read it (times 2^-exposant); E is that of the
// field itself, Inf or 0 where it lies beyond the doubles. log_k and log_E hold the
// logs of k and E, taken from the terms of their products where k or E is not a normal
// double (dx near the largest double, a field of extreme magnitude), for the fit.
struct spectre_puissance {
  std::vector<double> k;
  std::vector<double> E;
  std::vector<std::vector<double>> E_realisations;
  std::vector<double> log_k, log_E;
  std::vector<std::vector<double>> log_E_realisations;
};
spectre_puissance calculer_spectre(portee_appel& portee, const pile_champs& champs, double dx);

// beta of E(k) ~ k^-beta over the wavenumbers in [k_min, k_max], with its error (the
// regression's for one realisation, else the standard error of the realisations' slopes).
struct pente_spectrale {
  double beta;
  double erreur_beta;
};
pente_spectrale ajuster_spectre(const spectre_puissance& s, double k_min, double k_max);

}  // namespace cascade
