/*
 * Turns the host's raw arguments into checked values for the analysis. Each reader returns nullptr
 * on success or the message to show, and the scalar readers set their default first, so an empty
 * argument simply keeps it. The axis obtained from lire_axe_pile is in the form lire_champ
 * expects.
 */
#include "analyse/entrees_analyse.h"

#include <cmath>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"

namespace cascade {

const char* lire_axe_pile(const hote::vue_entree& a, int& axe) {
  axe = 3;
  if (a.lignes == 0 && a.colonnes == 0) return nullptr;
  if (!(scalaire_double(a) && (premiere_valeur(a) == 1.0 || premiere_valeur(a) == 3.0)))
    return "axe doit etre 3 (pile ny x nx x M) ou 1 (pile M x ny x nx) !";
  axe = premiere_valeur(a) == 1.0 ? 1 : 3;
  return nullptr;
}

const char* lire_H(const hote::vue_entree& a, double& H) {
  H = 0.0;
  if (a.lignes == 0 && a.colonnes == 0) return nullptr;
  // Both bounds are excluded, and NaN fails the comparisons, so it is refused as well.
  if (!(scalaire_double(a) && premiere_valeur(a) > -1.0 && premiere_valeur(a) < 1.0))
    return "H doit etre dans ]-1, 1[ !";
  H = premiere_valeur(a);
  return nullptr;
}

const char* lire_H_du_flux(const hote::vue_entree& a, double& H, bool& estime) {
  H = 0.0;
  estime = false;
  if (a.lignes == 0 && a.colonnes == 0) return nullptr;
  // Has to come before the range check, which would refuse NaN. H stays 0 here, so the caller must
  // look at estime.
  if (scalaire_double(a) && std::isnan(premiere_valeur(a))) {
    estime = true;
    return nullptr;
  }
  if (!(scalaire_double(a) && premiere_valeur(a) > -1.0 && premiere_valeur(a) < 1.0))
    return "H doit etre dans ]-1, 1[, ou NaN pour l'estimer !";
  H = premiere_valeur(a);
  return nullptr;
}

const char* lire_champ(const hote::vue_entree& champ, champ_lu& c, int axe, bool signe) {
  if (!est_reel_double(champ)) return "Le champ doit etre un tableau reel de doubles !";
  const std::size_t n_dimensions = champ.n_dimensions;
  const std::size_t* dimensions = champ.dimensions;
  if (n_dimensions > 3) return "Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !";
  const bool transposee = n_dimensions == 3 && axe == 1;
  // With axe = 1, a 20 x 256 x 128 array gives ny = 256, nx = 128 and 20 realisations.
  c.ny = dimensions[transposee ? 1 : 0];
  c.nx = dimensions[transposee ? 2 : 1];
  c.n_realisations = n_dimensions == 3 ? dimensions[transposee ? 0 : 2] : 1;
  // Only raises a flag: the stack is still read in the order given.
  c.ordre_douteux = n_dimensions == 3 && !transposee && dimensions[0] < dimensions[1] &&
                    dimensions[0] < dimensions[2];
  if (c.ny < 2 || c.nx < 2 || c.n_realisations < 1) return "Le champ doit avoir au moins 2 x 2 noeuds !";
  // Points into the host's array without copying, so that array must outlive c unless the stack is
  // transposed below.
  c.valeurs = champ.reels();
  const std::size_t n = c.ny * c.nx * c.n_realisations;
  for (std::size_t k = 0; k < n; ++k) {
    const double v = c.valeurs[k];
    if (signe) {
      if (!std::isfinite(v)) return message_champ_signe;
      continue;
    }
    if (!std::isnan(v) && !(v >= 0.0 && std::isfinite(v)))
      return "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !";
  }
  if (transposee) {
    // Element (m, i, j) of the M x ny x nx array is node (i, j) of realisation m.
    if (!memoire_suffisante(besoin_memoire().ajouter(n, sizeof(double)))) return message_memoire;
    const std::size_t M = c.n_realisations;
    c.copie.resize(n);
    // With M = 2, ny = 3 and nx = 4, node (1, 2) of realisation 1 is read at (2·3 + 1)·2 + 1 = 15
    // and written at (1·4 + 2)·3 + 1 = 19.
    for (std::size_t m = 0; m < M; ++m)
      for (std::size_t j = 0; j < c.nx; ++j)
        for (std::size_t i = 0; i < c.ny; ++i)
          c.copie[(m * c.nx + j) * c.ny + i] = c.valeurs[(j * c.ny + i) * M + m];
    // From here valeurs refers to c's own buffer, so a copy of the struct would still point into
    // the original's.
    c.valeurs = c.copie.data();
  }
  return nullptr;
}

}  // namespace cascade
