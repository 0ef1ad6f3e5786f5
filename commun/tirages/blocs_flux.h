#pragma once
// The blocks of a seeded simulation's stream that the passes walking it apart from the
// whole call use (its windows, and the fields made tile by tile): the candidates in the
// blocks of the threaded draw, three words each, and the polar pairs in blocks of two
// words per attempted pair, placed a round of blocks at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "parallele/parallele.h"
#include "tirages/positions.h"

namespace cascade::blocs_flux {

inline constexpr std::size_t candidats_par_bloc = positions_marquees::candidats_par_bloc;
inline constexpr std::size_t octets_masque = candidats_par_bloc / 8;
using blocs_candidats = blocs_de_mots<3 * candidats_par_bloc>;

inline constexpr std::size_t mots_par_bloc_paires = static_cast<std::size_t>(mots_etat_mt) * 8;
inline constexpr std::size_t paires_par_bloc = mots_par_bloc_paires / 2;
using blocs_paires = blocs_de_mots<mots_par_bloc_paires>;

// Blocks placed at a time: the starting states of one round are all that is held.
inline int32_t blocs_par_tour() { return std::max<int32_t>(64, 8 * reglage_courant().n_fils); }

}  // namespace cascade::blocs_flux
