#pragma once
// Creation of a simulation's outputs: field, draw matrix and the optional node rows.
#include <cstdint>

#include "hote/memoire.h"
#include "hote/interface.h"
#include "tirages/tirage.h"

namespace cascade {

// Creates outputs 1 (ny × nx field), 2 (6 × n draws) and, when nlhs is 5, outputs 4
// and 5 (node abscissae i·dx and ordinates j·dx) through the host; returns the data
// addresses.
void allocation_sorties(hote::hote_appel& hote, int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx);

// Bytes of the outputs that allocation_sorties creates for these sizes.
besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny);

}  // namespace cascade
