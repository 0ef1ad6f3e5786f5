#pragma once
// Creation of a simulation's outputs: field, draw matrix and the optional node rows.
#include <cstdint>

#include "hote/memoire.h"
#include "hote/interface.h"
#include "tirages/tirage.h"

namespace cascade {

// Creates outputs 1 (ny × nx field), 2 (6 × n draws) and, when nlhs is 5, outputs 4
// and 5 (the rows of the nodes from (i0, j0): ecrire_lignes_noeuds) through the host;
// returns the data addresses.
void allocation_sorties(hote::hote_appel& hote, int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx, int32_t i0 = 0,
                        int32_t j0 = 0);

// The abscissae (i0 + i)·dx of nx nodes into x and the ordinates (j0 + j)·dx of ny nodes
// into y: each coordinate is its index times dx, never a running sum.
void ecrire_lignes_noeuds(int32_t i0, int32_t j0, int32_t nx, int32_t ny, double dx, double* x,
                          double* y);

// Bytes of the outputs that allocation_sorties creates for these sizes.
besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny);

}  // namespace cascade
