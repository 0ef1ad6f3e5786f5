#pragma once
// What a simulation's outputs hold, for the plug-ins that create them: the rows of the
// nodes and the bytes of the field, the draw matrix and the optional node rows. Each
// plug-in creates its own result slots (mex/<plug-in>/).
#include <cstdint>

#include "hote/memoire.h"
#include "tirages/tirage.h"

namespace cascade {

// The abscissae (i0 + i)·dx of nx nodes into x and the ordinates (j0 + j)·dx of ny nodes
// into y: each coordinate is its index times dx, never a running sum.
void ecrire_lignes_noeuds(int32_t i0, int32_t j0, int32_t nx, int32_t ny, double dx, double* x,
                          double* y);

// Bytes of an ny × nx field, a 6 × n draw matrix and, when nlhs is 5, the node rows.
besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny);

}  // namespace cascade
