#include "analyse/entrees_analyse.h"

#include <cmath>

#include "hote/entrees.h"

namespace cascade {

const char* lire_champ(const hote::vue_entree& champ, champ_lu& c) {
  if (!est_reel_double(champ)) return "Le champ doit etre un tableau reel de doubles !";
  const std::size_t n_dimensions = champ.n_dimensions;
  const std::size_t* dimensions = champ.dimensions;
  if (n_dimensions > 3) return "Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !";
  c.ny = dimensions[0];
  c.nx = dimensions[1];
  c.n_realisations = n_dimensions == 3 ? dimensions[2] : 1;
  if (c.ny < 2 || c.nx < 2 || c.n_realisations < 1) return "Le champ doit avoir au moins 2 x 2 noeuds !";
  c.valeurs = champ.reels();
  const std::size_t n = c.ny * c.nx * c.n_realisations;
  for (std::size_t k = 0; k < n; ++k) {
    const double v = c.valeurs[k];
    if (!std::isnan(v) && !(v >= 0.0 && std::isfinite(v)))
      return "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !";
  }
  return nullptr;
}

}  // namespace cascade
