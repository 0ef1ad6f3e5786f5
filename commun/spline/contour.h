#pragma once
// The checks every reader of an outline makes once the outline's matrix has the right
// shape: enough points for its kind, and every point a finite number.
#include <cstddef>

namespace cascade {

// A polygon closes itself through its edges; a closed spline solves a coefficient
// system that is singular with three points.
enum class nature_contour { polygone, spline };

inline constexpr std::size_t points_minimum_polygone = 3;
inline constexpr std::size_t points_minimum_spline = 4;

std::size_t points_minimum(nature_contour nature);

inline constexpr const char* message_contour_non_fini =
    "Le contour contient des points non finis (NaN ou Inf) !";
inline constexpr const char* message_spline_trop_courte =
    "Un contour de spline doit avoir au moins 4 points !";
inline constexpr const char* message_polygone_trop_court =
    "Un contour de polygone doit avoir au moins 3 points !";

// Whether the 2·n values (the n first coordinates, then the n second ones) are all
// finite.
bool contour_fini(const double* points, std::size_t n);

// points: the n first coordinates then the n second ones, as in an n × 2 matrix. nullptr
// when the outline can make its curve, else the message that refuses it.
const char* verifier_contour(const double* points, std::size_t n, nature_contour nature);

}  // namespace cascade
