#pragma once
// A window of a simulation: the block of nodes of the field that a whole simulation with
// a given seed makes, the draws that reach it and its grid rows, computed without the
// rest of the field. Host-free: plain buffers.
//
// The stream of a whole call, from the seed: 3·N words for the N candidates (x, y,
// size), then one angle word for each of the n kept pulses, then the law's words in draw
// order (law 2: one a draw; law 1: two per attempted polar pair, a pair serving two
// draws). The window walks the same stream: the candidates in blocks, each block drawn
// from its own starting state and tested on the whole grid (which gives each kept pulse
// its rank in the whole call) and on the window; then, for the window's pulses only, the
// angle and law-2 words at their ranks, the generator skipping the words in between
// without tempering them; for law 1, the polar pairs counted by blocks up to the last
// pair the window needs, and the values taken from the blocks that hold its pairs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallele/parallele.h"
#include "simulation/simulation.h"
#include "tirages/tirage.h"

namespace cascade {

// A window of the grid: nx columns and ny rows from node (i0, j0), 0-based (node (i, j)
// is column i, row j of the whole field).
struct fenetre_grille {
  int32_t i0 = 0, j0 = 0, nx = 0, ny = 0;
};

// A pulse's node ranges clamped to the window's nodes.
void borner_a_la_fenetre(position_tiree& p, const fenetre_grille& f);

// Whether the window lies in the request's grid and holds a node.
bool fenetre_valide(const parametres_simulation& p, const fenetre_grille& f);

// The pulses of the whole call that reach the window, in the whole call's order.
struct tirages_fenetre {
  liste_positions positions;    // node bounds clamped to the window
  std::vector<tirage> tirages;  // the whole call's records of these pulses
  std::vector<int32_t> rangs;   // each one's column (0-based) in the whole draw matrix
  int32_t n_total = 0;          // pulses the whole call keeps
  int32_t n_shapers = 0;        // the window's leading shaper draws (all, or none)
};

// Draws the window's pulses of the whole call of p seeded with graine (a seed given
// through CASCADE_GRAINE: the Gaussian cache starts empty). The window must be valid.
// Uses a generator of its own: the module's generator is left alone.
void tirer_fenetre(portee_appel& portee, const parametres_simulation& p, uint32_t graine,
                   const fenetre_grille& f, tirages_fenetre& t);

// The window's block of the whole call's normalised field, t.positions and t.tirages
// being tirer_fenetre's: f.ny × f.nx doubles into Qr, column by column. formes are the
// request's (preparer_formes); their turning scratch is rewritten.
void champ_fenetre(portee_appel& portee, const parametres_simulation& p, formes_simulation& formes,
                   const fenetre_grille& f, const tirages_fenetre& t, double* Qr);

// Length in doubles of the window's zone list, and the list itself: the whole call's one
// zone and shape record, its n_shapers that of the window's draws.
std::size_t longueur_liste_fenetre(const formes_simulation& formes);
void ecrire_liste_fenetre(const formes_simulation& formes, const tirages_fenetre& t, double* liste);

// The window's node abscissae i·dx (f.nx values) and ordinates j·dx (f.ny values), as
// the whole call's rows hold them.
void lignes_fenetre(const parametres_simulation& p, const fenetre_grille& f, double* x, double* y);

}  // namespace cascade
