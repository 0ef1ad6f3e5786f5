#pragma once
// The composition plug-in: cuts a simulation to an outline, or inserts a cut simulation
// as a region of another one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hote/interface.h"
#include "spline/spline.h"
#include "tirages/tirage.h"
#include "zones/zones.h"

namespace cascade::composer_zones {

struct demande_composition {
  bool insertion = false;
  simulation_lue premiere;
  simulation_lue seconde;                // insertion mode only
  const double* contour = nullptr;       // cut mode: the M × 2 outline
  std::size_t n_points_contour = 0;
};

// Checks the inputs in order into d: the first failure's message, nullptr when sound.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_composition& d);

// The cutting outline with its spline and its box (not clipped).
struct contour_decoupe {
  int32_t n_points = 0;
  const double* x = nullptr;
  const double* y = nullptr;
  std::vector<coeffs_segment> coeffs_x, coeffs_y;
  double x_min = 1e12, x_max = -1e12, y_min = 1e12, y_max = -1e12;
};

contour_decoupe preparer_contour(int32_t n_points, const double* x, const double* y);

// The draws of the first simulation kept by a cut or an insertion, in input order.
struct tirages_gardes {
  std::vector<tirage> tirages;
  int32_t n_shapers = 0;  // n_shapers of the first list minus the dropped shaper draws
};

// Keeps the draws inside the outline (cut) or outside it (insertion), counts them per
// zone, then removes the zones left without draws, renumbering the kept draws.
tirages_gardes trier_tirages(const simulation_lue& premiere, tables_zones& tables,
                             const contour_decoupe& contour, bool garder_dedans);

// Each creates the two outputs (draws, zone list) through the host.
void decouper(const demande_composition& demande, hote::hote_appel& hote);
void inserer(const demande_composition& demande, hote::hote_appel& hote);

}  // namespace cascade::composer_zones
