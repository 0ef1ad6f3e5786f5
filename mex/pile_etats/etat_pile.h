#pragma once
// The nine arrays of one stacked state: field (R × C), draw matrix (6 × D), six scalars
// and zone list (1 × Z), stored as R·C, 6·D, 6 × 1 and Z doubles.
#include <array>

#include "fichier_pile.h"
#include "mex.h"
#include "table_pile.h"

namespace cascade {

inline constexpr std::size_t nombre_tableaux_etat = 9;

// Checks the arrays of a push (real double matrices holding at least what is stored)
// and gives the new entry's column; refuses a state whose sizes do not fit the table.
entree_pile verifier_etat(const mxArray* const etat[nombre_tableaux_etat]);

std::array<morceau_ecrit, nombre_morceaux> morceaux_a_ecrire(const mxArray* const etat[nombre_tableaux_etat],
                                                            const entree_pile& e);

// Creates the nine arrays of a popped entry, zero-filled, in etat.
void creer_etat(mxArray* etat[nombre_tableaux_etat], const entree_pile& e);

std::array<morceau_lu, nombre_morceaux> morceaux_a_lire(mxArray* const etat[nombre_tableaux_etat],
                                                       const entree_pile& e);

}  // namespace cascade
