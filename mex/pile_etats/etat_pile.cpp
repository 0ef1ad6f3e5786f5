#include "pile.h"

namespace cascade {

std::array<morceau_ecrit, nombre_morceaux> morceaux_a_ecrire(const mxArray* const etat[nombre_tableaux_etat],
                                                            const entree_pile& e) {
  std::array<morceau_ecrit, nombre_morceaux> m{};
  m[0] = {mxGetPr(etat[tableau_champ]), static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {mxGetPr(etat[tableau_tirages]), 6 * static_cast<std::size_t>(e.D)};
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {mxGetPr(etat[tableau_premier_scalaire + k]), 1};
  m[8] = {mxGetPr(etat[tableau_zones]), static_cast<std::size_t>(e.Z)};
  return m;
}

void creer_etat(mxArray* etat[nombre_tableaux_etat], const entree_pile& e) {
  etat[tableau_champ] = mxCreateDoubleMatrix(static_cast<std::size_t>(e.R), static_cast<std::size_t>(e.C), mxREAL);
  etat[tableau_tirages] = mxCreateDoubleMatrix(6, static_cast<std::size_t>(e.D), mxREAL);
  for (std::size_t k = tableau_premier_scalaire; k < tableau_premier_scalaire + 6; ++k) {
    etat[k] = mxCreateDoubleMatrix(1, 1, mxREAL);
  }
  etat[tableau_zones] = mxCreateDoubleMatrix(1, static_cast<std::size_t>(e.Z), mxREAL);
}

std::array<morceau_lu, nombre_morceaux> morceaux_a_lire(mxArray* const etat[nombre_tableaux_etat],
                                                       const entree_pile& e) {
  std::array<morceau_lu, nombre_morceaux> m{};
  m[0] = {mxGetPr(etat[tableau_champ]), static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {mxGetPr(etat[tableau_tirages]), 6 * static_cast<std::size_t>(e.D)};
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {mxGetPr(etat[tableau_premier_scalaire + k]), 1};
  m[8] = {mxGetPr(etat[tableau_zones]), static_cast<std::size_t>(e.Z)};
  return m;
}

}  // namespace cascade
