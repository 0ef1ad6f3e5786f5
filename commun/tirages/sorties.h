#pragma once
// What a simulation's outputs hold, for the plug-ins that create them: the rows of the
// nodes and the bytes of the field, the draw matrix and the optional node rows. Each
// plug-in creates its own result slots (mex/<plug-in>/).
#include <cstdint>

#include "hote/memoire.h"
#include "tirages/tirage.h"

namespace cascade {

// The result slots of a simulation's outputs, which the simulation, its windows and the
// zoom all give: the field, the draws, the zone list and, with five outputs, the rows of
// the nodes.
enum sortie_simulation : int {
  sortie_champ = 0,
  sortie_tirages = 1,
  sortie_zones = 2,
  sortie_abscisses = 3,
  sortie_ordonnees = 4,
};
inline constexpr int32_t sorties_avec_noeuds = 5;

// The abscissae (i0 + i)·dx of nx nodes into x and the ordinates (j0 + j)·dx of ny nodes
// into y: each coordinate is its index times dx, never a running sum.
void ecrire_lignes_noeuds(int32_t i0, int32_t j0, int32_t nx, int32_t ny, double dx, double* x,
                          double* y);

// Bytes of an ny × nx field, a 6 × n draw matrix and, when nlhs is 5, the node rows.
besoin_memoire besoin_sorties(int32_t nlhs, int32_t n, int32_t nx, int32_t ny);

}  // namespace cascade
