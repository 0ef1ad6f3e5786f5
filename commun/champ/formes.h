#pragma once
// Shape records of outline, ellipse and profile pulses, and the outline preparation.
#include <cstdint>
#include <vector>

#include "spline/spline.h"
#include "tirages/motifs.h"

namespace cascade {

// One polygon edge, in outline units.
struct arete {
  double pente;     // slope dy/dx; 1e12 for a vertical edge
  double ordonnee;  // value of the edge's line at x = 0
  double y_min;
  double y_max;
};

// An outline in the pulse's own frame (unit = pulse size). x and y belong to the caller
// (its own copy: the polygon preparation writes lowered horizontal edges back into y).
struct forme {
  int32_t n_points = 0;
  double* x = nullptr;
  double* y = nullptr;
  bool tourne = false;                      // angle flag 1: scratch pair in use
  std::vector<double> x_tourne, y_tourne;   // scratch of the turned points
  std::vector<arete> aretes;                // polygon (motif 5)
  std::vector<coeffs_segment> coeffs_x, coeffs_y;  // spline (motif 6)
  std::vector<double> hauteurs;             // kernel scratch: crossing heights of a column
};

// Ellipse of motif 7, in units of the pulse size.
struct ellipse {
  double demi_grand_axe;
  double distance_foyer;
  double angle_ellipse;
};

// Radial profile of motif 8: valeurs[0] at the centre, valeurs[n_valeurs-1] at r/2.
struct shaper {
  int32_t n_valeurs = 0;
  const double* valeurs = nullptr;
};

// Fills the n_points edges from (x_tourne, y_tourne) when the outline turns, else from
// (x, y); a horizontal edge's start point is lowered by 1e-12 in that array.
void calcul_aretes(forme& f, arete* aretes);

// Allocates the outline's tables (edges for motif 5, spline coefficients otherwise);
// with angle 0 computes them now, with angle 1 allocates the scratch pair instead.
void parametres_formes(motif_impulsion motif, int32_t angle, forme& f);

// Writes the points turned clockwise by theta into the scratch pair.
void tourner_forme(forme& f, double theta);

// A turning outline before one pulse of angle theta: turns the points into the scratch
// pair, then recomputes the edges (kernel code 5) or the spline coefficients (code 6).
void preparer_forme_tournee(forme& f, type_de_noyau code_noyau, double theta);

// Releases the derived tables and scratch arrays (never x, y or the record).
void liberer_forme(forme& f, motif_impulsion motif);

}  // namespace cascade
