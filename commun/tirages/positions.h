#pragma once
// The Poisson pulse cloud in position and scale space, and the node ranges of a pulse.
#include <cstdint>

#include "tirages/tirage.h"

namespace cascade {

// Draws N candidates centred on [x0 - r_max/2, x1 + r_max/2) × [y0 - r_max/2,
// y1 + r_max/2) with 1/r² uniform, c = 1/r_min² - 1/r_max², and appends those whose
// square support reaches a node of the nx × ny grid of step dx. The threaded path grows
// the list by exactly the retained count; the plain path appends one pulse at a time.
void tirer_positions(int32_t N, double x0, double x1, double y0, double y1, double c,
                     double r_min, double r_max, double dx, liste_positions& liste,
                     int32_t nx, int32_t ny);

// Appends the pulse with its node ranges and returns 1, or returns 0 when it covers no node.
int32_t zone_influence(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                       liste_positions& liste);

}  // namespace cascade
