/*
 * Reduces each realisation to the power in rings of wavenumber, then fits a power law to the
 * result in log-log. calculer_spectre crops the field to fast transform sizes, puissance_anneaux
 * removes the mean, transforms and bins the modes, and densite_spectrale undoes the field's
 * power-of-two scaling. Logs travel beside the values from there on, so that ajuster_spectre still
 * has finite points where E overflows or underflows. Parallel tasks write to disjoint columns,
 * rows or partial tables, and the tables are added in block order, so the rounding does not depend
 * on the threads.
 */
#include "analyse/spectre.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "analyse/estimateurs.h"
#include "analyse/statistiques.h"
#include "parallele/parallele.h"

namespace cascade {

namespace {

using complexe = std::complex<double>;

// Columns whose ring sums one partial table holds: a fixed cut, the same on every path.
constexpr std::size_t colonnes_par_bloc = 64;

// Runs tache(b) for b in [0, n): in order on the plain path, else on threads.
template <class Tache>
void pour_chaque(portee_appel& portee, std::size_t n, Tache&& tache) {
  if (portee.simple()) {
    for (std::size_t b = 0; b < n; ++b) tache(b);
    return;
  }
  pour_chaque_bloc(portee, n, 1, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t b = debut; b < fin; ++b) tache(b);
  });
}

// The 2-D transform in place of a column-major ny x nx array: every column, then every row.
void transformer(portee_appel& portee, std::vector<complexe>& a, std::size_t ny, std::size_t nx) {
  const kissfft<double> fft_colonnes(ny, false), fft_lignes(nx, false);
  pour_chaque(portee, nx, [&](std::size_t j) {
    // The transform fills a separate output, so each task owns a buffer and copies it back over
    // its own column.
    std::vector<complexe> sortie(ny);
    fft_colonnes.transform(a.data() + j * ny, sortie.data());
    std::copy(sortie.begin(), sortie.end(), a.begin() + static_cast<std::ptrdiff_t>(j * ny));
  });
  // The row pass reads what every column pass wrote, so it cannot start earlier; a row's values
  // lie ny apart and are gathered into a contiguous buffer first.
  pour_chaque(portee, ny, [&](std::size_t i) {
    std::vector<complexe> ligne(nx), sortie(nx);
    for (std::size_t j = 0; j < nx; ++j) ligne[j] = a[i + j * ny];
    fft_lignes.transform(ligne.data(), sortie.data());
    for (std::size_t j = 0; j < nx; ++j) a[i + j * ny] = sortie[j];
  });
}

// Signed frequency in cycles per node of mode a: indices past n / 2 are the negative ones. With n
// = 8, a = 4 gives 0.5 and a = 5 gives -3/8.
double frequence(std::size_t a, std::size_t n) {
  const double f = a <= n / 2 ? static_cast<double>(a) : static_cast<double>(a) - static_cast<double>(n);
  return f / static_cast<double>(n);
}

// The power of each ring, |F|^2 / (ny nx)^2 summed over its modes.
std::vector<double> puissance_anneaux(portee_appel& portee, const double* champ,
                                      std::size_t ny_champ, std::size_t ny, std::size_t nx) {
  double somme = 0.0, n = 0.0;
  for (std::size_t j = 0; j < nx; ++j)
    for (std::size_t i = 0; i < ny; ++i) {
      const double v = champ[i + j * ny_champ];
      if (std::isnan(v)) continue;
      somme += v;
      n += 1.0;
    }
  // A field with NaN everywhere gets mean 0 and then only zeros, hence zero power rather than NaN.
  const double moyenne = n > 0.0 ? somme / n : 0.0;
  std::vector<complexe> a(ny * nx);
  for (std::size_t j = 0; j < nx; ++j)
    for (std::size_t i = 0; i < ny; ++i) {
      const double v = champ[i + j * ny_champ];
      a[i + j * ny] = std::isnan(v) ? 0.0 : v - moyenne;
    }
  transformer(portee, a, ny, nx);
  const std::size_t N = std::min(ny, nx), n_anneaux = N / 2;
  const double total = static_cast<double>(ny) * static_cast<double>(nx);
  const std::size_t n_blocs = (nx + colonnes_par_bloc - 1) / colonnes_par_bloc;
  // One row of n_anneaux + 1 slots per block, indexed by ring number, so slot 0 stays unused. With
  // nx = 100 there are two blocks, of 64 and 36 columns.
  std::vector<double> partiels(n_blocs * (n_anneaux + 1), 0.0);
  pour_chaque(portee, n_blocs, [&](std::size_t b) {
    double* anneaux = partiels.data() + b * (n_anneaux + 1);
    for (std::size_t j = b * colonnes_par_bloc; j < std::min(nx, (b + 1) * colonnes_par_bloc); ++j) {
      const double fx = frequence(j, nx);
      for (std::size_t i = 0; i < ny; ++i) {
        const double fy = frequence(i, ny);
        // Scaling by the smaller size gives both axes the same rings: with ny = 64 and nx = 128,
        // column 2 falls in ring 1. Column 1 alone gives 0.5, which rounds to the even 0 under the
        // default rounding mode and is dropped below.
        const double rang = std::nearbyint(std::sqrt(fx * fx + fy * fy) * static_cast<double>(N));
        // Drops the mean mode and the corners of the spectral plane beyond the last ring; testing
        // the double first keeps the index within the block's row.
        if (rang < 1.0 || rang > static_cast<double>(n_anneaux)) continue;
        anneaux[static_cast<std::size_t>(rang)] += std::norm(a[i + j * ny]);
      }
    }
  });
  std::vector<double> P(n_anneaux, 0.0);
  for (std::size_t b = 0; b < n_blocs; ++b)
    for (std::size_t r = 1; r <= n_anneaux; ++r) P[r - 1] += partiels[b * (n_anneaux + 1) + r];
  for (double& p : P) p = p / (total * total);
  return P;
}

// E of a field read times 2^-exposant from S, its E as read, and P, its ring powers:
// E = S·4^exposant, and log E from P, N and dx where E is not a normal double.
void densite_spectrale(const std::vector<double>& S, const std::vector<double>& P, std::size_t N, double dx,
                       int exposant, std::vector<double>& E, std::vector<double>& log_E) {
  E.resize(S.size());
  log_E.resize(S.size());
  for (std::size_t n = 0; n < S.size(); ++n) {
    E[n] = std::ldexp(S[n], 2 * exposant);
    // The fallback rebuilds log E from E = P·N·dx·4^exposant: with P·N·dx = 1 and exposant = 600,
    // E is infinite but its log is 1200·log 2, about 831.8. A ring without power keeps a log that
    // is not finite, which ajuster_droite skips.
    log_E[n] = std::isnormal(E[n]) || P[n] == 0.0
                   ? std::log(E[n])
                   : std::log(P[n]) + log_produit(static_cast<double>(N), dx) + 2.0 * exposant * std::log(2.0);
  }
}

}  // namespace

std::size_t taille_rapide(std::size_t n) {
  // Searches downward, so 77 gives 75 (3·5·5) after 77 and 76 fail. Since 2 already qualifies,
  // only n = 0 or 1 reaches the last return.
  for (std::size_t m = n; m > 1; --m) {
    std::size_t r = m;
    for (std::size_t p : {2, 3, 5})
      while (r % p == 0) r /= p;
    if (r == 1) return m;
  }
  return n;
}

spectre_puissance calculer_spectre(portee_appel& portee, const pile_champs& champs, double dx) {
  spectre_puissance s;
  const std::size_t ny = taille_rapide(champs.ny), nx = taille_rapide(champs.nx);
  const std::size_t N = std::min(ny, nx);
  for (std::size_t n = 1; n <= N / 2; ++n) {
    s.k.push_back(static_cast<double>(n) / (static_cast<double>(N) * dx));
    // When N·dx overflows, k is 0 and its log would be lost; the difference of logs keeps the
    // abscissa usable.
    s.log_k.push_back(std::isnormal(s.k.back()) ? std::log(s.k.back())
                                                : std::log(static_cast<double>(n)) - log_produit(static_cast<double>(N), dx));
  }
  const double largeur = 1.0 / (static_cast<double>(N) * dx);
  std::vector<double> S(s.k.size(), 0.0), P(s.k.size(), 0.0), S_r(s.k.size()), echelonnee, E, log_E;
  for (std::size_t r = 0; r < champs.n_realisations; ++r) {
    const std::vector<double> P_r = puissance_anneaux(portee, lire_realisation(champs, r, echelonnee), champs.ny, ny, nx);
    for (std::size_t n = 0; n < S.size(); ++n) {
      S_r[n] = P_r[n] / largeur;
      S[n] += S_r[n];
      P[n] += P_r[n];
    }
    densite_spectrale(S_r, P_r, N, dx, champs.exposant, E, log_E);
    s.E_realisations.push_back(E);
    s.log_E_realisations.push_back(log_E);
  }
  // Values and powers are averaged before any log is taken, so the ensemble's log_E is the log of
  // a mean, not the mean of the realisations' logs.
  for (std::size_t n = 0; n < S.size(); ++n) {
    S[n] /= static_cast<double>(champs.n_realisations);
    P[n] /= static_cast<double>(champs.n_realisations);
  }
  densite_spectrale(S, P, N, dx, champs.exposant, s.E, s.log_E);
  return s;
}

pente_spectrale ajuster_spectre(const spectre_puissance& s, double k_min, double k_max) {
  std::vector<bool> garder(s.k.size());
  for (std::size_t n = 0; n < s.k.size(); ++n) garder[n] = s.k[n] >= k_min && s.k[n] <= k_max;
  auto pente = [&](const std::vector<double>& log_E) { return ajuster_droite(s.log_k, log_E, garder); };
  const droite_ajustee d = pente(s.log_E);
  pente_spectrale p{-d.pente, d.erreur_pente};
  if (s.log_E_realisations.size() > 1) {
    std::vector<double> betas;
    // Only the error comes from these slopes; beta stays that of the ensemble fit. A realisation
    // with fewer than two usable points yields NaN, which moyenne_et_erreur ignores.
    for (const std::vector<double>& log_E : s.log_E_realisations) betas.push_back(-pente(log_E).pente);
    p.erreur_beta = moyenne_et_erreur(betas).erreur;
  }
  return p;
}

}  // namespace cascade
