#pragma once
// Accumulation of the field Qr over the grid through the table of shape kernels.
#include <cstdint>

#include "champ/formes.h"
#include "tirages/tirage.h"

namespace cascade {

// What the kernels read besides their two records: the grid and the shape tables of
// the current accumulation.
struct contexte_champ {
  double dx = 0.0;
  int32_t ny = 0;
  double* Qr = nullptr;
  forme* formes = nullptr;
  const ellipse* ellipses = nullptr;
  const shaper* shapers = nullptr;
};

// A kernel: applies one pulse to the nodes of its position's bounds, column by column.
using noyau = void (*)(const contexte_champ&, const position_tiree&, const tirage&);

// The kernel table, indexed by code_noyau 0..8.
extern const noyau noyaux[9];

// Qr = exp(sum of shaper terms) × product of the other multipliers, shaper draws
// (the first n_shapers) first, each in index order. No normalisation.
void calcul_Qr(double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
               const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
               const position_tiree* positions, int32_t n, const tirage* tirages);

}  // namespace cascade
