/*
 * Turns the motif, angle and shape inputs into checked values and copies. Each reader returns
 * nullptr on success or the message of the first check that fails, and the motif's class decides
 * which fields of the record are filled. Copies are made only after the checks pass, so a refused
 * shape leaves the record unchanged.
 */
#include "tirages/forme_motif.h"

#include <algorithm>

#include "hote/entrees.h"
#include "spline/contour.h"

namespace cascade {

const char* lire_motif_et_angle(const hote::vue_entree& motif, const hote::vue_entree& angle,
                                motif_impulsion& m, int32_t& a) {
  if (const char* refus = lire_mode(motif, premier_motif, dernier_motif, "motif doit etre un scalaire !",
                                    "type de motif inconnu !", m))
    return refus;
  return lire_entier(angle, 0, 1, "angle doit etre un scalaire !", "angle doit etre egal a 0 ou 1 !", a);
}

void fermer_spline(std::vector<double>& x, std::vector<double>& y) {
  // Only x is tested: y must have the same length, as the outline reader ensures.
  if (x.empty()) return;
  if (x.back() != x.front()) x.back() = x.front();
  if (y.back() != y.front()) y.back() = y.front();
}

const char* lire_donnees_forme(const hote::vue_entree& forme, motif_impulsion motif,
                               donnees_forme& d) {
  const std::size_t m = forme.lignes, n = forme.colonnes;
  switch (classe_de(motif)) {
    case classe_forme::contour: {
      if (!(est_reel_double(forme) && n == 2 &&
            m >= static_cast<std::size_t>(points_minimum_contour(motif))))
        return "La matrice des points de la forme est invalide !";
      const double* p = forme.reels();
      if (const char* refus = verifier_contour(p, m, nature_du_contour(motif))) return refus;
      // The matrix is stored column by column: with m = 4, p[0..3] are the abscissas and p[4..7]
      // the ordinates.
      d.x.assign(p, p + m);
      d.y.assign(p + m, p + 2 * m);
      if (est_spline(motif)) fermer_spline(d.x, d.y);
      return nullptr;
    }
    case classe_forme::ellipse: {
      if (!(est_reel_double(forme) &&
            forme.n_elements() >= static_cast<std::size_t>(valeurs_ellipse)))
        return "Il faut au moins trois valeurs pour definir l'ellipse !";
      const double* e = forme.reels();
      // The three values of the record, its angle too whatever the angle flag.
      if (!valeurs_finies(e, valeurs_ellipse)) return "Les valeurs de l'ellipse doivent etre finies !";
      d.ellipse_motif = ellipse{e[0], e[1], e[2]};
      return nullptr;
    }
    case classe_forme::profil: {
      // A row or a column is accepted: 1 x 5 and 5 x 1 both give five samples, while an empty
      // array has a minimum of 0 and is refused.
      if (!(est_reel_double(forme) && std::min(m, n) == 1 &&
            std::max(m, n) >= static_cast<std::size_t>(valeurs_minimum_profil)))
        return "Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !";
      const double* p = forme.reels();
      if (!valeurs_finies(p, std::max(m, n))) return "Les points du shaper doivent etre finis !";
      d.profil.assign(p, p + std::max(m, n));
      return nullptr;
    }
    case classe_forme::aucune:
      break;
  }
  return nullptr;
}

shaper shaper_de(const donnees_forme& d) {
  // The record points into d.profil, so d must outlive it and the vector must not be reallocated
  // meanwhile.
  return shaper{static_cast<int32_t>(d.profil.size()), d.profil.data()};
}

}  // namespace cascade
