/*
 * Lays out a saved state as a fixed sequence of pieces, each a pointer and a count of doubles.
 * Writing takes the pieces from the input arrays; reading first calls creer_etat, then points the
 * pieces at the new outputs. Both sequences must keep the same order and counts, or values would
 * be read back into the wrong arrays.
 */
#include "pile.h"

namespace cascade::pile_etats {

std::array<morceau_ecrit, nombre_morceaux> morceaux_a_ecrire(const hote::vue_entree* etat,
                                                             const entree_pile& e) {
  std::array<morceau_ecrit, nombre_morceaux> m{};
  // Sizes are widened before multiplying, so the product is formed in std::size_t: R = 3 and C = 4
  // give 12 values.
  m[0] = {etat[tableau_champ].reels(),
          static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {etat[tableau_tirages].reels(), 6 * static_cast<std::size_t>(e.D)};
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {etat[tableau_premier_scalaire + k].reels(), 1};
  m[8] = {etat[tableau_zones].reels(), static_cast<std::size_t>(e.Z)};
  return m;
}

etat_cree creer_etat(hote::hote_appel& hote, const entree_pile& e) {
  // Array k of the state is output k + 2 (the table is output 1).
  auto creer = [&](std::size_t k, std::size_t lignes, std::size_t colonnes) {
    // Output indices start at 0 and the table holds 0, so array 0 goes to index 1.
    return hote.creer_doubles(static_cast<int>(k) + 1, lignes, colonnes);
  };
  etat_cree etat{};
  etat[tableau_champ] =
      creer(tableau_champ, static_cast<std::size_t>(e.R), static_cast<std::size_t>(e.C));
  etat[tableau_tirages] = creer(tableau_tirages, 6, static_cast<std::size_t>(e.D));
  for (std::size_t k = tableau_premier_scalaire; k < tableau_premier_scalaire + 6; ++k)
    etat[k] = creer(k, 1, 1);
  etat[tableau_zones] = creer(tableau_zones, 1, static_cast<std::size_t>(e.Z));
  return etat;
}

std::array<morceau_lu, nombre_morceaux> morceaux_a_lire(const etat_cree& etat,
                                                        const entree_pile& e) {
  std::array<morceau_lu, nombre_morceaux> m{};
  m[0] = {etat[tableau_champ], static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {etat[tableau_tirages], 6 * static_cast<std::size_t>(e.D)};
  // The six scalars fill slots 2 to 7, leaving slot 8 for the zones.
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {etat[tableau_premier_scalaire + k], 1};
  m[8] = {etat[tableau_zones], static_cast<std::size_t>(e.Z)};
  return m;
}

}  // namespace cascade::pile_etats
