#pragma once
// A closed spline outline sampled at k evenly spaced parameter values per segment.
#include <cstddef>
#include <cstdint>

#include "hote/interface.h"

namespace cascade::tracer_spline {

// Checks the call in order (counts, outline, sampling count): nullptr when it is sound,
// else the message that refuses it. Sets k, the number of samples per segment: the
// first element of input 2 truncated when it exceeds 1, else 1 (also for a non-number
// or an empty input).
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, int32_t& k);

// Rows of the samples of an outline of n points: k·(n − 1) + 1.
inline std::size_t lignes_echantillons(int32_t n, int32_t k) {
  return static_cast<std::size_t>(k) * static_cast<std::size_t>(n - 1) + 1;
}

// points: the n × 2 outline, column by column. sortie: the lignes_echantillons × 2
// result, column by column; its last row repeats row 0.
void echantillonner(const double* points, int32_t n, int32_t k, double* sortie);

}  // namespace cascade::tracer_spline
