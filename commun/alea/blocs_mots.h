#pragma once
// Blocks of words on threads: consecutive blocks of one uniform stream, whose starting
// states are noted in order, each then drawn on a thread from a copy of its start, so
// that the blocks run in any order and give the words the successive draws would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/alea.h"
#include "parallele/parallele.h"

namespace cascade {

// Blocks of MotsParBloc words of a stream, the last one possibly shorter: the starting
// state of each and the words they cover in all.
template <std::size_t MotsParBloc>
struct blocs_de_mots {
  std::vector<etat_mt> departs;
  std::size_t n_mots = 0;

  int32_t n_blocs() const { return static_cast<int32_t>(departs.size()); }
  // Words of block b.
  std::size_t mots_du_bloc(int32_t b) const {
    return std::min(MotsParBloc, n_mots - static_cast<std::size_t>(b) * MotsParBloc);
  }
  // Forgets the blocks (a new round of them), keeping the room.
  void vider() {
    departs.clear();
    n_mots = 0;
  }
};

// Appends the blocks covering the next n words of e and advances e past them. Blocks
// already noted must be whole (their words a multiple of MotsParBloc).
template <std::size_t MotsParBloc>
void reperer_blocs_de_mots(etat_mt& e, std::size_t n, blocs_de_mots<MotsParBloc>& blocs,
                           jeu_instructions formes) {
  blocs.departs.reserve(blocs.departs.size() + (n + MotsParBloc - 1) / MotsParBloc);
  reperer_blocs(e, n, MotsParBloc, blocs.departs, formes);
  blocs.n_mots += n;
}

// Runs faire(b, mots, nombre) on the threads of portee for every block b from premier
// on: its nombre words, drawn on the block's thread into a buffer of its stack. On the
// plain path the blocks run in order on the caller's thread.
template <std::size_t MotsParBloc, class Faire>
void pour_chaque_bloc_de_mots(portee_appel& portee, const blocs_de_mots<MotsParBloc>& blocs,
                              int32_t premier, Faire&& faire) {
  const auto bloc = [&](int32_t t) {
    const int32_t b = premier + t;
    const std::size_t nombre = blocs.mots_du_bloc(b);
    etat_mt etat = blocs.departs[static_cast<std::size_t>(b)];
    uint32_t mots[MotsParBloc];
    tirer_mots(etat, mots, nombre, portee.jeu());
    faire(b, static_cast<const uint32_t*>(mots), nombre);
  };
  const int32_t n = blocs.n_blocs() - premier;
  if (portee.simple()) {
    for (int32_t t = 0; t < n; ++t) bloc(t);
  } else {
    pour_chaque_tache(portee, n, bloc);
  }
}

}  // namespace cascade
