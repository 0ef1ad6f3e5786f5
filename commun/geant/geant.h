#pragma once
// A field larger than one call, made tile by tile with the bytes a whole simulation of
// the seed would give, at a cost linear in the nodes and the candidates. Host-free.
//
// The whole call's stream (see the window): 3·N words for the N candidates, one angle
// word for each of the n kept pulses, then the law's words. The work is cut into
// passes over blocks of that stream, each block started from its own state (the caller
// walks the stream once, skipping the words untempered, and hands the states out):
//   1. compter_gardes: the kept candidates of a block of candidates, so that the prefix
//      sums give each block the rank of its first kept pulse;
//   2. law 1 only, compter_paires_acceptees: the accepted polar pairs of a block of
//      pairs, so that each block of candidates knows where its pairs start;
//   3. router_bloc: the block's kept pulses with their angle and multiplier, each
//      routed to the tiles whose nodes it reaches;
//   4. champ_tuile: a tile's block of the normalised field from its routed pulses, in
//      the whole call's order.
// Counts and ranks are 64-bit: a giant field's candidates and pulses may pass 2^31.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/alea.h"
#include "fenetre/fenetre.h"
#include "parallele/memoire_travail.h"
#include "simulation/simulation.h"
#include "tirages/tirage.h"

namespace cascade {

// The tiles of a grid of nx × ny nodes: cote_x columns and cote_y rows each, the last
// column and row of tiles shorter. Tile t is column t % tuiles_x, row t / tuiles_x.
struct pavage_grille {
  int32_t nx = 0, ny = 0, cote_x = 0, cote_y = 0;
  int64_t tuiles_x() const { return (nx + static_cast<int64_t>(cote_x) - 1) / cote_x; }
  int64_t tuiles_y() const { return (ny + static_cast<int64_t>(cote_y) - 1) / cote_y; }
  int64_t n_tuiles() const { return tuiles_x() * tuiles_y(); }
};

// Whether the tiling covers a grid of at least one node with tiles of at least one node.
bool pavage_valide(const pavage_grille& p);

// The nodes of tile t (0 <= t < n_tuiles()).
fenetre_grille fenetre_tuile(const pavage_grille& p, int64_t t);

// The whole call's candidate count (the simulation's count, without its 32-bit limit).
uint64_t candidats_geant(const parametres_simulation& p);

// Pass 1: the candidates of the n_candidats from depart (the state before their first
// word) that the whole grid keeps.
uint64_t compter_gardes(portee_appel& portee, const parametres_simulation& p, const etat_mt& depart,
                        uint64_t n_candidats);

// Pass 2 (law 1): the polar pairs accepted among the n_paires attempted from depart.
uint64_t compter_paires_acceptees(portee_appel& portee, const etat_mt& depart, uint64_t n_paires);

// A kept pulse routed to one tile: its rank in the whole call, its draw record and its
// node ranges on the whole grid (72 bytes).
struct impulsion_routee {
  int64_t rang;
  tirage t;
  int32_t i_min, i_max, j_min, j_max;
};
static_assert(sizeof(impulsion_routee) == 72, "a routed pulse is 72 bytes");

// Where a block of candidates starts in each part of the stream.
struct departs_bloc {
  etat_mt candidats;        // before the block's first candidate word
  uint64_t n_candidats = 0;
  uint64_t rang = 0;        // rank of the block's first kept pulse in the whole call
  etat_mt angles;           // before the angle word of that pulse
  // A law of m words per pulse (law 2, law 4): before the first law word of that pulse.
  // A law of polar pairs (law 1): before the attempted pair that starts a block of pairs
  // at or before the block's first pair, paires_avant accepted pairs before it. A law of
  // no word (law 3): unused.
  etat_mt loi;
  uint64_t paires_avant = 0;
};

// The tiles a block's routed pulses reach, in increasing order, with the first record
// and the count of each.
struct routage_bloc {
  std::vector<int64_t> tuiles, debuts, nombres;
};

// The working memory of the routing, kept from one block to the next by its caller: a
// process that routes block after block then touches its pages once.
struct memoire_routage {
  liste_positions gardees;
  std::vector<tirage, allocateur_sans_zero<tirage>> tirages;
  std::vector<int64_t> places;
  std::vector<impulsion_routee, allocateur_sans_zero<impulsion_routee>> routees;
};

// Pass 3: the block's kept pulses with their draw records, each once for every tile it
// reaches, into m.routees: grouped by tile in increasing order, by rank within a tile;
// r tells where each tile's records lie.
void router_bloc(portee_appel& portee, const parametres_simulation& p, const pavage_grille& pavage,
                 const departs_bloc& d, memoire_routage& m, routage_bloc& r);

// Pass 4: the tile's block of the whole call's normalised field, column by column
// (f.ny × f.nx doubles), from the routed pulses that reach it in rank order. formes are
// the request's (preparer_formes).
void champ_tuile(portee_appel& portee, const parametres_simulation& p, formes_simulation& formes,
                 const fenetre_grille& f, const impulsion_routee* routees, std::size_t n,
                 double* Qr);

}  // namespace cascade
