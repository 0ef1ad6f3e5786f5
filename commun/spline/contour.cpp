/*
 * Decides whether an outline can make its curve, testing the count before the values, so a short
 * outline is refused for its length even when it also holds a NaN.
 */
#include "spline/contour.h"

#include <cmath>

namespace cascade {

std::size_t points_minimum(nature_contour nature) {
  return nature == nature_contour::polygone ? points_minimum_polygone : points_minimum_spline;
}

bool contour_fini(const double* points, std::size_t n) {
  // With n = 0 nothing is read and the answer is true: only the count test refuses an empty
  // outline.
  for (std::size_t k = 0; k < 2 * n; ++k)
    if (!std::isfinite(points[k])) return false;
  return true;
}

const char* verifier_contour(const double* points, std::size_t n, nature_contour nature) {
  if (n < points_minimum(nature))
    return nature == nature_contour::polygone ? message_polygone_trop_court
                                              : message_spline_trop_courte;
  if (!contour_fini(points, n)) return message_contour_non_fini;
  return nullptr;
}

}  // namespace cascade
