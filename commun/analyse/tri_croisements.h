#pragma once
// Sorting a column's crossings ascending in near-linear time: by buckets over their range
// when they are many, each bucket a slice of the range and a crowded one sorted by
// comparison. The order, hence every sum over it, is the one a comparison sort gives.
#include <cstddef>
#include <vector>

namespace cascade {

// Sorts c ascending; tampon and debuts are scratch kept by the caller across columns.
void trier_croisements(std::vector<double>& c, std::vector<double>& tampon,
                       std::vector<std::size_t>& debuts);

}  // namespace cascade
