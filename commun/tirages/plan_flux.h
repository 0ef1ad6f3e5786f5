#pragma once
// The stream plan: the word layout of one call's uniform stream, written once here for
// every path that draws it or walks it apart (the whole call, plain and threaded, the
// windows, the giant passes, and through the extension Python's driver of them).
//
// From the state a call is seeded with, a simulation's stream holds, in order:
//   1. the candidates, mots_par_candidat words each: x, y, then the size;
//   2. one angle word for each kept pulse, in order;
//   3. the law's words, as its record says (lois/lois.h): none (aucun);
//      mots_par_impulsion words for each pulse, pulse after pulse (par_impulsion); or
//      polar pairs (paires_polaires, law 1), mots_par_paire words per attempted pair,
//      accepted or not, each accepted pair giving the values of two pulses (b·f then
//      a·f), after the Gaussian value the generator's cache may hold.
// The threaded paths cut the stream into blocks of words, each started from its own
// state: candidats_par_bloc candidates, or mots_par_bloc angle, law or pair words.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/alea.h"
#include "lois/lois.h"

namespace cascade::plan_flux {

inline constexpr std::size_t mots_par_candidat = 3;
inline constexpr std::size_t mots_par_angle = 1;
inline constexpr std::size_t mots_par_paire = 2;

// Words per block of angle, law or pair words: eight of the generator's state blocks.
inline constexpr std::size_t mots_par_bloc = static_cast<std::size_t>(mots_etat_mt) * 8;
inline constexpr std::size_t paires_par_bloc = mots_par_bloc / mots_par_paire;
// Candidates per block: their words fill 32 of the generator's state blocks.
inline constexpr std::size_t candidats_par_bloc =
    static_cast<std::size_t>(mots_etat_mt) * 32 / mots_par_candidat;
inline constexpr std::size_t mots_par_bloc_candidats = mots_par_candidat * candidats_par_bloc;
// Words per block where a pass walks a run of angle or law words of known start alone
// (the giant field's routing): sixteen state blocks.
inline constexpr std::size_t mots_par_bloc_parcours = static_cast<std::size_t>(mots_etat_mt) * 16;

// The words of n candidates, of n pulses' angles, of n attempted pairs.
inline constexpr uint64_t mots_candidats(uint64_t n) { return mots_par_candidat * n; }
inline constexpr uint64_t mots_angles(uint64_t n) { return mots_par_angle * n; }
inline constexpr uint64_t mots_paires(uint64_t n) { return mots_par_paire * n; }

// Whether the law takes a fixed count of words per pulse (none or par_impulsion), so
// that a pulse's law words lie at a place known from its rank alone.
bool mots_fixes_par_impulsion(const description_loi& d);

// The law words of n pulses of a law with fixed words per pulse.
uint64_t mots_de_loi(const description_loi& d, uint64_t n);

// The starts of consecutive runs of the stream from e, run k of mots[k] words: the
// state before each, e then standing after the last. The walk uses the vector forms
// formes allows (here and below).
std::vector<etat_mt> departs(etat_mt& e, const std::vector<uint64_t>& mots,
                             jeu_instructions formes);

// Where the blocks of a call cut by candidates start, from the state before the first
// candidate word: each block's candidates (candidats[b] candidates), the angle word of
// its first kept pulse (gardes[b] kept pulses each), and, for a law with fixed words
// per pulse, the law words of that pulse. For law 1's pairs, loi is empty and apres_angles
// is where the first pair starts.
struct departs_blocs {
  std::vector<etat_mt> candidats, angles, loi;
  etat_mt apres_angles;
};
departs_blocs departs_par_blocs(const description_loi& d, const etat_mt& debut,
                                const std::vector<uint64_t>& candidats,
                                const std::vector<uint64_t>& gardes, jeu_instructions formes);

}  // namespace cascade::plan_flux
