#pragma once
// The blocks of a seeded simulation's stream that the passes walking it apart from the
// whole call use (its windows, and the fields made tile by tile), as the stream plan
// (tirages/plan_flux.h) cuts them: the candidates in the blocks of the threaded draw,
// and the polar pairs, placed a round of blocks at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "parallele/parallele.h"
#include "tirages/plan_flux.h"
#include "tirages/positions.h"

namespace cascade::blocs_flux {

using plan_flux::candidats_par_bloc;
using plan_flux::paires_par_bloc;
inline constexpr std::size_t octets_masque = candidats_par_bloc / 8;
using blocs_candidats = blocs_de_mots<plan_flux::mots_par_bloc_candidats>;

inline constexpr std::size_t mots_par_bloc_paires = plan_flux::mots_par_bloc;
using blocs_paires = blocs_de_mots<mots_par_bloc_paires>;

// Blocks placed at a time: the starting states of one round are all that is held.
inline int32_t blocs_par_tour(const portee_appel& portee) {
  return std::max<int32_t>(64, 8 * portee.fils().n_fils);
}

}  // namespace cascade::blocs_flux
