#pragma once
// The pulse motifs 1..8, the shape-table class of each, and what a motif asks of its
// shape data and its kernel.
#include <cstdint>

#include "spline/contour.h"

namespace cascade {

// The motif byte of a draw and the motif of a zone hold one of these values.
enum class motif_impulsion : int32_t {
  carre = 1,
  disque = 2,
  shaper_cos_carre = 3,
  shaper_exp = 4,
  polygone = 5,
  spline = 6,
  ellipse = 7,
  shaper_quelconque = 8,
};

// The kernel of a pulse: the motif's, the square split by its angle flag. The draw
// record stores it as its int16 code.
enum class type_de_noyau : int32_t {
  carre = 0,
  carre_tourne = 1,
  disque = 2,
  shaper_cos_carre = 3,
  shaper_exp = 4,
  polygone = 5,
  spline = 6,
  ellipse = 7,
  shaper_quelconque = 8,
};

inline constexpr int32_t premier_motif = static_cast<int32_t>(motif_impulsion::carre);
inline constexpr int32_t dernier_motif = static_cast<int32_t>(motif_impulsion::shaper_quelconque);

// The shape-table class of a motif: zones and draws of one class share a table
// (outlines for motifs 5 and 6, ellipses for 7, profiles for 8, none for 1 to 4).
enum class classe_forme { aucune, contour, ellipse, profil };

// Values of an ellipse record, and the fewest samples of a profile.
inline constexpr int32_t valeurs_ellipse = 3;
inline constexpr int32_t valeurs_minimum_profil = 2;

// Shape records are numbered in zone order within their class's table.
struct compteurs_formes {
  int32_t contours = 0, ellipses = 0, profils = 0;
};

// The index of the next record of the motif's class, which is counted; 0 and nothing
// counted for a motif without shape record.
int32_t prendre_indice_forme(compteurs_formes& compteurs, motif_impulsion motif);

// Whether the value is one of the motifs 1..8.
bool motif_connu(int32_t motif);

classe_forme classe_de(motif_impulsion motif);

// 1 for the shaper motifs 3, 4 and 8, else 0 (any value outside 1..8 included, as in a
// draw's motif byte).
int32_t est_shaper(uint32_t motif);
inline bool est_shaper(motif_impulsion motif) {
  return est_shaper(static_cast<uint32_t>(motif)) == 1;
}

// Kernel of a motif: carre or carre_tourne for motif 1 by the angle flag, the motif's
// own otherwise.
type_de_noyau code_noyau_de(motif_impulsion motif, int32_t angle);

// Whether the motif needs shape data (an outline, an ellipse or a profile).
bool a_donnees_forme(motif_impulsion motif);

// Outline motifs: the polygon (5) and the closed spline (6).
bool est_polygone(motif_impulsion motif);
bool est_spline(motif_impulsion motif);

// Fewest points of a pulse outline: 3 for the polygon, 4 for the closed spline (whose
// coefficient system is singular with three); 0 for the other motifs.
int32_t points_minimum_contour(motif_impulsion motif);

// The kind of a pulse outline of motif 5 or 6: a polygon for 5, a spline otherwise.
nature_contour nature_du_contour(motif_impulsion motif);

}  // namespace cascade
