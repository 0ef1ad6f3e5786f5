/*
 * Sorts motifs into shape classes and derives from the class the record index, the need for shape
 * data and the outline minimum. A motif added to the enum has no shape record until classe_de
 * names it, and est_shaper and code_noyau_de must be checked separately.
 */
#include "tirages/motifs.h"

namespace cascade {

bool motif_connu(int32_t motif) { return motif >= premier_motif && motif <= dernier_motif; }

classe_forme classe_de(motif_impulsion motif) {
  switch (motif) {
    case motif_impulsion::polygone:
    case motif_impulsion::spline:
      return classe_forme::contour;
    case motif_impulsion::ellipse:
      return classe_forme::ellipse;
    case motif_impulsion::shaper_quelconque:
      return classe_forme::profil;
    default:
      return classe_forme::aucune;
  }
}

int32_t prendre_indice_forme(compteurs_formes& compteurs, motif_impulsion motif) {
  switch (classe_de(motif)) {
    // Polygons and splines share this counter: a polygon, an ellipse and a spline in turn receive
    // 0, 0 and 1.
    case classe_forme::contour: return compteurs.contours++;
    case classe_forme::ellipse: return compteurs.ellipses++;
    case classe_forme::profil: return compteurs.profils++;
    case classe_forme::aucune: break;
  }
  // Also the index of a class's first record, so 0 alone does not mean that shape data is absent.
  return 0;
}

int32_t est_shaper(uint32_t motif) {
  if (motif > static_cast<uint32_t>(dernier_motif)) return 0;
  switch (static_cast<motif_impulsion>(motif)) {
    case motif_impulsion::shaper_cos_carre:
    case motif_impulsion::shaper_exp:
    case motif_impulsion::shaper_quelconque:
      return 1;
    default:
      return 0;
  }
}

// The cast holds because motifs 2 to 8 have the same numbers as their kernels. Motif 1 needs its
// own branch, since kernel 1 is the turned square.
type_de_noyau code_noyau_de(motif_impulsion motif, int32_t angle) {
  if (motif == motif_impulsion::carre)
    return angle == 1 ? type_de_noyau::carre_tourne : type_de_noyau::carre;
  return static_cast<type_de_noyau>(motif);
}

bool a_donnees_forme(motif_impulsion motif) { return classe_de(motif) != classe_forme::aucune; }

bool est_polygone(motif_impulsion motif) { return motif == motif_impulsion::polygone; }

bool est_spline(motif_impulsion motif) { return motif == motif_impulsion::spline; }

int32_t points_minimum_contour(motif_impulsion motif) {
  // Without this guard a disque would get 4, as nature_du_contour answers spline for whatever is
  // not a polygon.
  if (classe_de(motif) != classe_forme::contour) return 0;
  return static_cast<int32_t>(points_minimum(nature_du_contour(motif)));
}

nature_contour nature_du_contour(motif_impulsion motif) {
  return est_polygone(motif) ? nature_contour::polygone : nature_contour::spline;
}

}  // namespace cascade
