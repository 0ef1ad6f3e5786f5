/*
 * Turns raw host input views into the structures the analysis works on, and reports a refusal as a
 * message, null meaning accepted. Class and shape are tested before any element is read, since the
 * data pointer is only usable as doubles for a full real array. The field stays a pointer into the
 * host's array, whereas outline points and profile samples are copied into the motif.
 */
#include "hote/entrees_analyse.h"

#include <algorithm>
#include <cmath>

#include "hote/entrees.h"
#include "spline/contour.h"
#include "tirages/motifs.h"

namespace cascade {

const char* lire_champ(const hote::vue_entree& champ, champ_lu& c) {
  if (!est_reel_double(champ)) return "Le champ doit etre un tableau reel de doubles !";
  const std::size_t n_dimensions = champ.n_dimensions;
  const std::size_t* dimensions = champ.dimensions;
  // Tested first because the view records only three dimensions.
  if (n_dimensions > 3) return "Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !";
  c.ny = dimensions[0];
  c.nx = dimensions[1];
  c.n_realisations = n_dimensions == 3 ? dimensions[2] : 1;
  // Also refuses an empty stack, where M = 0.
  if (c.ny < 2 || c.nx < 2 || c.n_realisations < 1) return "Le champ doit avoir au moins 2 x 2 noeuds !";
  c.valeurs = champ.reels();
  const std::size_t n = c.ny * c.nx * c.n_realisations;
  for (std::size_t k = 0; k < n; ++k) {
    const double v = c.valeurs[k];
    // NaN is let through as a node outside the region; infinities and negatives are refused.
    if (!std::isnan(v) && !(v >= 0.0 && std::isfinite(v)))
      return "Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !";
  }
  return nullptr;
}

const char* lire_forme_motif(const hote::vue_entree& a, motif_theorie& f) {
  const std::size_t m = a.lignes, n = a.colonnes;
  // f.motif must be set by the caller, as it alone decides how the array is read.
  switch (classe_de(f.motif)) {
    case classe_forme::contour: {
      if (!(est_reel_double(a) && n == 2 && m >= static_cast<std::size_t>(points_minimum_contour(f.motif))))
        return "La matrice des points de la forme est invalide !";
      const double* p = a.reels();
      if (const char* refus = verifier_contour(p, m, nature_du_contour(f.motif))) return refus;
      // Column-major order puts all abscissae first: with m = 5, x is p[0..4] and y is p[5..9].
      f.x.assign(p, p + m);
      f.y.assign(p + m, p + 2 * m);
      // The closed spline's last point is its first, as the simulation closes its copy.
      if (est_spline(f.motif)) {
        f.x.back() = f.x.front();
        f.y.back() = f.y.front();
      }
      return nullptr;
    }
    case classe_forme::ellipse: {
      if (!(est_reel_double(a) && a.n_elements() >= static_cast<std::size_t>(valeurs_ellipse)))
        return "Il faut au moins trois valeurs pour definir l'ellipse !";
      const double* e = a.reels();
      if (!valeurs_finies(e, valeurs_ellipse)) return "Les valeurs de l'ellipse doivent etre finies !";
      // Values past the third are accepted and ignored.
      f.ellipse_motif = ellipse{e[0], e[1], e[2]};
      return nullptr;
    }
    case classe_forme::profil: {
      // A minimum of 1 accepts a row or a column and refuses an empty array.
      if (!(est_reel_double(a) && std::min(m, n) == 1 &&
            std::max(m, n) >= static_cast<std::size_t>(valeurs_minimum_profil)))
        return "Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !";
      const double* p = a.reels();
      if (!valeurs_finies(p, std::max(m, n))) return "Les points du shaper doivent etre finis !";
      f.profil.assign(p, p + std::max(m, n));
      return nullptr;
    }
    // No shape data needed: the array is not examined.
    case classe_forme::aucune:
      break;
  }
  return nullptr;
}

}  // namespace cascade
