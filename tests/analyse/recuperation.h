#pragma once
// The recovery table's cases and one row of it: an ensemble of seeded simulations
// through our host, fitted by ajuster_cascade with the jackknife's errors; and the
// calibration's hidden parameter sets.
#include <array>
#include <string>
#include <vector>

#include "hote_local.h"
#include "simuler_cascade/simulation_essai.h"

struct cas_recuperation {
  const char* nom;
  double type_loi;
  std::array<double, 3> parametres;
  double motif;
  std::vector<double> forme;  // the ninth input as a column, [] for motifs 1 to 4
  int libres = 2;             // free parameters under the defaults
  double angle = 0.0;
};

inline std::vector<cas_recuperation> cas_de_recuperation() {
  return {
      {"law 1, disc", 1, {-0.1, 0.2, 1.0}, 2, {}},
      {"law 1, square", 1, {-0.2, 0.4, 0.5}, 1, {}},
      {"law 2, disc", 2, {0.5, 0.0, 1.0}, 2, {}},
      {"law 2, ellipse", 2, {1.0, 0.0, 0.5}, 7, {0.4, 0.3, 0.5}},
      {"law 3, disc", 3, {0.6, 0.0, 1.0}, 2, {}},
      {"law 3, squared cosine", 3, {0.5, 0.0, 1.0}, 3, {}},
      {"law 1, squared cosine", 1, {-0.15, 0.3, 1.0}, 3, {}},
      {"law 3, square", 3, {0.7, 0.0, 1.5}, 1, {}},
      {"law 4, disc", 4, {1.5, 0.1, 1.0}, 2, {}, 3},
      {"law 4, square", 4, {1.2, 0.15, 1.0}, 1, {}, 3},
  };
}

// The calibration's hidden sets, as python/cascade/calibration_ajustement.py holds them:
// four laws over a fixed disc, the squared cosine shaper and a turned ellipse.
inline std::vector<cas_recuperation> cas_de_calibration() {
  const std::vector<double> ellipse{0.5, 0.3, 0.0};
  return {
      {"law 1, disc", 1, {-0.06, 0.12, 1.2}, 2, {}},
      {"law 1, turned ellipse", 1, {-0.125, 0.25, 0.8}, 7, ellipse, 2, 1.0},
      {"law 2, disc", 2, {0.8, 0.0, 0.7}, 2, {}},
      {"law 2, squared cosine", 2, {0.4, 0.0, 1.5}, 3, {}},
      {"law 3, turned ellipse", 3, {0.65, 0.0, 1.2}, 7, ellipse, 2, 1.0},
      {"law 3, disc", 3, {0.75, 0.0, 0.8}, 2, {}},
      {"law 3, squared cosine", 3, {0.55, 0.0, 1.0}, 3, {}},
      {"law 4, disc", 4, {1.8, 0.08, 1.0}, 2, {}, 3},
      {"law 4, turned ellipse", 4, {1.3, 0.12, 0.8}, 7, ellipse, 3, 1.0},
      {"law 1, squared cosine", 1, {-0.09, 0.18, 1.4}, 3, {}},
  };
}

// ajustes and erreurs mean something only when reussi is true; otherwise they stay zero.
struct ligne_recuperation {
  bool reussi = false;
  std::string message;
  std::array<double, 3> ajustes{}, erreurs{};
};

// The simulation of a case over [0, cote]^2 with dx = r_min = 1/256.
inline essai_simulation::demande demande_du_cas(const cas_recuperation& c, double cote) {
  essai_simulation::demande d;
  d.x_max = d.y_max = cote;
  d.r_min = d.dx = 1.0 / 256;
  d.type_loi = c.type_loi;
  d.parametres = {c.parametres.begin(), c.parametres.end()};
  d.motif = c.motif;
  d.angle = c.angle;
  if (!c.forme.empty()) d.forme = hote_local::doubles(c.forme.size(), 1, c.forme);
  return d;
}

// Simulates n fields with the seeds graine, graine + 1, ... and fits them as a stack,
// with the jackknife's errors (erreurs = 0).
inline ligne_recuperation recuperer(const hote_local::module& simulation, const hote_local::module& ajustement,
                                    const cas_recuperation& c, int n, uint32_t graine) {
  const essai_simulation::demande d = demande_du_cas(c, 2.0);
  const std::size_t cote = 513, noeuds = cote * cote;
  std::vector<double> pile(noeuds * static_cast<std::size_t>(n));
  ligne_recuperation l;
  for (int k = 0; k < n; ++k) {
    const hote_local::resultat r = essai_simulation::appeler(simulation, d, 3, graine + static_cast<uint32_t>(k));
    if (r.erreur) {
      l.message = r.message;
      return l;
    }
    const std::vector<double> Qr = hote_local::valeurs(r.sorties[0].get());
    std::copy(Qr.begin(), Qr.end(), pile.begin() + static_cast<std::ptrdiff_t>(noeuds * k));
  }
  const hote_local::tableau champs = hote_local::pile_doubles(cote, cote, static_cast<std::size_t>(n), pile);
  const hote_local::tableau dx = hote_local::scalaire(d.dx), loi = hote_local::scalaire(c.type_loi);
  const hote_local::tableau motif = hote_local::scalaire(c.motif), angle = hote_local::scalaire(c.angle);
  const hote_local::tableau forme =
      c.forme.empty() ? hote_local::doubles(0, 0) : hote_local::doubles(c.forme.size(), 1, c.forme);
  const hote_local::tableau vide = hote_local::doubles(0, 0), jackknife = hote_local::scalaire(0.0);
  const hote_local::resultat r =
      ajustement.appeler(2, {champs.get(), dx.get(), loi.get(), motif.get(), angle.get(), forme.get(), vide.get(),
                             vide.get(), vide.get(), vide.get(), vide.get(), jackknife.get()});
  if (r.erreur) {
    l.message = r.message;
    return l;
  }
  const std::vector<double> p = hote_local::valeurs(r.sorties[0].get()), e = hote_local::valeurs(r.sorties[1].get());
  std::copy(p.begin(), p.end(), l.ajustes.begin());
  std::copy(e.begin(), e.end(), l.erreurs.begin());
  l.reussi = true;
  return l;
}
