#pragma once
// Accumulation of the field Qr over the grid through the table of shape kernels.
#include <cstddef>
#include <cstdint>

#include "champ/formes.h"
#include "parallele/parallele.h"
#include "tirages/tirage.h"

namespace cascade {

// What the kernels read besides their two records: the grid and the shape tables of
// the current accumulation. The field holds the block of nodes from column i0 and row
// j0 on (a window of a larger grid; 0, 0 for a whole grid), ny rows a column: node
// (i, j) at index (i - i0)·ny + (j - j0). Node coordinates stay i·dx and j·dx.
struct contexte_champ {
  double dx = 0.0;
  int32_t ny = 0;
  double* Qr = nullptr;
  forme* formes = nullptr;
  const ellipse* ellipses = nullptr;
  const shaper* shapers = nullptr;
  int32_t i0 = 0, j0 = 0;
  jeu_instructions jeu = jeu_instructions::base;  // the vector forms the kernels may use
};

// A kernel: applies one pulse to the nodes of its position's bounds, column by column.
using noyau = void (*)(const contexte_champ&, const position_tiree&, const tirage&);

// The kernel table, indexed by code_noyau 0..8.
extern const noyau noyaux[9];
// The plain path's table: the same kernels, but the outline kernels (codes 5 and 6)
// count every node's crossings on their own, as their definition reads, and the disc
// and the ellipse go one node after another.
extern const noyau noyaux_simples[9];

// Qr = exp(sum of shaper terms) × product of the other multipliers, shaper draws
// (the first n_shapers) first, each in index order. No normalisation. Runs the path of
// portee's settings; both paths give the same bytes.
void calcul_Qr(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
               const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
               const position_tiree* positions, int32_t n, const tirage* tirages);

// The block of nx columns × ny rows of a larger grid of step dx whose first node is
// (i0, j0), stored as contexte_champ says: each node gets the value calcul_Qr gives it
// on the whole grid when the draws given are those of the whole grid that reach the
// block, in their order, their bounds clamped to the block. Runs the path of portee's
// settings; both paths give the same bytes.
void calcul_Qr_bloc(portee_appel& portee, double dx, int32_t i0, int32_t j0, int32_t nx, int32_t ny, double* Qr,
                    forme* formes, const ellipse* ellipses, const shaper* shapers,
                    int32_t n_shapers, const position_tiree* positions, int32_t n,
                    const tirage* tirages);

// The plain path: one pulse after another over the whole grid, on the caller's thread,
// through noyaux_simples.
void calcul_Qr_simple(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
                      const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
                      const position_tiree* positions, int32_t n, const tirage* tirages);

// The threaded path: the grid cut into tiles of largeur_tuile columns (the last one
// narrower), each tile filled by one thread with the draws that reach it, in index
// order, restricted to its columns. Each thread turns outlines in its own copy of the
// outline records; afterwards the caller's records hold the last pulse's turn, as on
// the plain path.
void calcul_Qr_tuiles(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
                      const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
                      const position_tiree* positions, int32_t n, const tirage* tirages,
                      int32_t largeur_tuile);
// The same on the block of calcul_Qr_bloc.
void calcul_Qr_tuiles(portee_appel& portee, double dx, int32_t i0, int32_t j0, int32_t nx, int32_t ny, double* Qr,
                      forme* formes, const ellipse* ellipses, const shaper* shapers,
                      int32_t n_shapers, const position_tiree* positions, int32_t n,
                      const tirage* tirages, int32_t largeur_tuile);

// The tile width calcul_Qr uses for nx columns and n_fils threads: about eight tiles a
// thread, so that the threads finish together, and at least 8 columns.
int32_t largeur_tuile_adaptee(int32_t nx, int32_t n_fils);

// Qr[k] = Qr[k] / q for every node (the normalisation by the expected value).
void normaliser_champ(portee_appel& portee, double* Qr, std::size_t n, double q);

}  // namespace cascade
