#pragma once
// Downscaling of a coarse field: fine fields whose small scales are those of a cascade
// and whose coarse-cell means are the coarse field's. Host-free: plain buffers.
//
// The coarse field C has ny rows × nx columns of cells of side D (cell (i, j), column i,
// row j, covers [i·D, (i+1)·D] × [j·D, (j+1)·D]); the fine field has facteur² fine cells
// of side d = D/facteur in each coarse cell, stored column by column like C, fine cell
// (I, J) at index I·(ny·facteur) + J. Cell (i, j)'s block is the fine cells
// I in [i·facteur, (i+1)·facteur), J in [j·facteur, (j+1)·facteur).
//
// One time of the field:
// 1. S: the seeded simulation (the whole call's draws and field, the bytes of the
//    window core's with the whole grid as its window) whose nodes are the fine cells'
//    centres, pulses from r_max down to d, on the grid
//    taken in units of r_max (the simulation's largest pulse is 1). The simulation's
//    candidates cover the grid widened by r_max/2 on every side, so pulses cross cell
//    and field borders. A fine value of S is the cascade's point value at the fine
//    cell's centre.
// 2. F0 = S · poids (poids: a fine weight field, 1 when absent).
// 3. Conservation (conservation.cpp), by mode, gives F from F0 and C.
// A cell of C that is 0 gives a zero block, a NaN cell a NaN block, in every mode.
#include <cstddef>
#include <cstdint>

#include "parallele/parallele.h"
#include "simulation/simulation.h"

namespace cascade {

enum class mode_conservation : int32_t { cellule, lisse, globale };

// The coarse cells and the fine grid of one call.
struct grille_desagregation {
  std::size_t ny = 0, nx = 0;  // coarse rows and columns
  std::size_t n_temps = 1;     // times of the stack
  double D = 0.0;              // coarse cell side
  int32_t facteur = 0;
  double r_max = 0.0;          // largest pulse, in the unit of D
  std::size_t lignes_fines() const { return ny * static_cast<std::size_t>(facteur); }
  std::size_t colonnes_fines() const { return nx * static_cast<std::size_t>(facteur); }
  std::size_t cellules_fines() const { return lignes_fines() * colonnes_fines(); }
};

// The default largest pulse: 16 coarse cells.
inline constexpr double cellules_r_max_par_defaut = 16.0;

struct demande_desagregation {
  grille_desagregation grille;
  const double* C = nullptr;      // ny × nx × n_temps, column by column, time after time
  const double* poids = nullptr;  // (ny·facteur) × (nx·facteur), or nullptr
  mode_conservation mode = mode_conservation::cellule;
  uint32_t graine = 0;
  // The law, the motif and its shape data as a simulation takes them; the grid fields
  // are set by preparer_simulation_fine.
  parametres_simulation simulation;
};

// Sets the simulation's grid for the fine grid of g: dx = r_min = (D/facteur)/r_max,
// nodes (ny·facteur) × (nx·facteur), x_max and y_max their last node, c and the
// candidate count. Returns the refusal when the candidates do not fit a call, else
// nullptr. Needs p.loi set.
const char* preparer_simulation_fine(const grille_desagregation& g, parametres_simulation& p);

// The law's parameters [a, b, densite] fitted from the known cells of C, every time of
// the stack a realisation, with p's law type and motif (ajustement_grossier.cpp): the
// trace moments over the box sides 1, 2, 4, ... coarse cells up to r_max/4 (at least
// two), orders 0.25 to 1.5, in units of r_max, then the toolbox's fit with densite held
// at densite_ajustement_grossier; p's law, L, the convergence flag and the candidates are
// set again. Returns the refusal, or nullptr.
constexpr double densite_ajustement_grossier = 1.0;
const char* ajuster_depuis_grossier(portee_appel& portee, demande_desagregation& d);

// The seed of time t of a stack: graine itself at t = 0, else a mix of graine and t, so
// that every time has its own draws and the same seed always gives the same stack.
uint32_t graine_du_temps(uint32_t graine, std::size_t t);

// F0 = S · poids of time t (step 1 and 2 above) into F0 (cellules_fines() doubles);
// formes are the request's (preparer_formes).
void champ_fin(portee_appel& portee, const demande_desagregation& d, formes_simulation& formes, std::size_t t, double* F0);

// Fills F (cellules_fines() × n_temps doubles) for the checked request d. Runs the path
// of the current thread setting; every path gives the same bytes.
void desagreger(portee_appel& portee, const demande_desagregation& d, double* F);

// The conservation of one time (conservation.cpp): F0 (cellules_fines() doubles, S ·
// poids) into F, which may be F0 itself, given the coarse cells C of that time.
void conserver(portee_appel& portee, const grille_desagregation& g, mode_conservation mode, const double* C,
               const double* poids, double* F0);

}  // namespace cascade
