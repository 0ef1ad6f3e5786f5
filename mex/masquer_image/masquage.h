#pragma once
// An image masked by a closed spline outline: the part of the image over the
// outline's bounding box, zero wherever the node lies outside the outline. Outline
// coordinates are image indices from 0: first coordinate the row, second the column.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hote/memoire.h"
#include "hote/interface.h"
#include "parallele/parallele.h"
#include "spline/spline.h"

namespace cascade::masquer_image {

// Checks the call in order (counts, outline, image): nullptr when it is sound, else the
// message that refuses it.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs);

// The outline's points (column 1 then column 2 of its N × 2 matrix) and the spline
// coefficients of both axes.
struct spline_forme {
  const double* xs;
  const double* ys;
  int32_t n;
  std::vector<coeffs_segment> coeffs_x;
  std::vector<coeffs_segment> coeffs_y;
};

spline_forme preparer_spline(const double* points, int32_t n);

// Rows i0 <= i < i1 and columns j0 <= j < j1 of the image; never inverted (an empty
// box has i1 = i0 or j1 = j0).
struct boite_masque {
  std::size_t i0, i1, j0, j1;
  std::size_t lignes() const { return i1 - i0; }
  std::size_t colonnes() const { return j1 - j0; }
};

// The outline's box clipped to an M × P image.
boite_masque boite_de_forme(const spline_forme& forme, std::size_t M, std::size_t P);

// The box's output and the crossing heights that masquer keeps for each of its rows.
besoin_memoire besoin_masque(const spline_forme& forme, const boite_masque& boite);

// Fills the box's output (zero-filled, column by column) from the M-row image.
void masquer(portee_appel& portee, const spline_forme& forme, const double* image, std::size_t M, const boite_masque& boite,
             double* sortie);

}  // namespace cascade::masquer_image
