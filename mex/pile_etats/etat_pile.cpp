#include "etat_pile.h"

#include <cstdint>
#include <limits>

#include "hote/entrees.h"

namespace cascade {

namespace {

constexpr std::size_t champ = 0;
constexpr std::size_t tirages = 1;
constexpr std::size_t premier_scalaire = 2;
constexpr std::size_t zones = 8;

constexpr uint64_t plus_grand_entier32 = std::numeric_limits<int32_t>::max();

bool est_vide(const mxArray* a) { return mxGetM(a) == 0 || mxGetN(a) == 0; }

}  // namespace

entree_pile verifier_etat(const mxArray* const etat[nombre_tableaux_etat]) {
  for (std::size_t k = 0; k < nombre_tableaux_etat; ++k) {
    if (!est_reel_double(etat[k])) {
      mexErrMsgTxt("Les tableaux de l'etat doivent etre des matrices reelles de doubles !");
    }
  }
  const uint64_t R = mxGetM(etat[champ]);
  const uint64_t C = mxGetN(etat[champ]);
  const uint64_t D = mxGetN(etat[tirages]);
  const uint64_t Z = mxGetN(etat[zones]);
  // Six doubles per draw column and one per zone list column are stored: the arrays
  // must hold them.
  if (D > 0 && mxGetM(etat[tirages]) < 6) {
    mexErrMsgTxt("La matrice des tirages doit avoir au moins 6 lignes !");
  }
  for (std::size_t k = premier_scalaire; k < premier_scalaire + 6; ++k) {
    if (est_vide(etat[k])) mexErrMsgTxt("Les six valeurs scalaires de l'etat ne doivent pas etre vides !");
  }
  if (Z > 0 && mxGetM(etat[zones]) == 0) {
    mexErrMsgTxt("La liste des zones doit avoir au moins une ligne !");
  }
  const bool tailles_entieres = R <= plus_grand_entier32 && C <= plus_grand_entier32 &&
                                D <= plus_grand_entier32 && Z <= plus_grand_entier32;
  if (!tailles_entieres || R * C + 6 * D + Z + 6 > plus_grand_entier32) {
    mexErrMsgTxt("L'etat est trop grand pour la table de la pile !");
  }
  return {static_cast<int32_t>(R * C + 6 * D + Z + 6), static_cast<int32_t>(R), static_cast<int32_t>(C),
          static_cast<int32_t>(D), static_cast<int32_t>(Z)};
}

std::array<morceau_ecrit, nombre_morceaux> morceaux_a_ecrire(const mxArray* const etat[nombre_tableaux_etat],
                                                            const entree_pile& e) {
  std::array<morceau_ecrit, nombre_morceaux> m{};
  m[0] = {mxGetPr(etat[champ]), static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {mxGetPr(etat[tirages]), 6 * static_cast<std::size_t>(e.D)};
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {mxGetPr(etat[premier_scalaire + k]), 1};
  m[8] = {mxGetPr(etat[zones]), static_cast<std::size_t>(e.Z)};
  return m;
}

void creer_etat(mxArray* etat[nombre_tableaux_etat], const entree_pile& e) {
  etat[champ] = mxCreateDoubleMatrix(static_cast<std::size_t>(e.R), static_cast<std::size_t>(e.C), mxREAL);
  etat[tirages] = mxCreateDoubleMatrix(6, static_cast<std::size_t>(e.D), mxREAL);
  for (std::size_t k = premier_scalaire; k < premier_scalaire + 6; ++k) {
    etat[k] = mxCreateDoubleMatrix(1, 1, mxREAL);
  }
  etat[zones] = mxCreateDoubleMatrix(1, static_cast<std::size_t>(e.Z), mxREAL);
}

std::array<morceau_lu, nombre_morceaux> morceaux_a_lire(mxArray* const etat[nombre_tableaux_etat],
                                                       const entree_pile& e) {
  std::array<morceau_lu, nombre_morceaux> m{};
  m[0] = {mxGetPr(etat[champ]), static_cast<std::size_t>(e.R) * static_cast<std::size_t>(e.C)};
  m[1] = {mxGetPr(etat[tirages]), 6 * static_cast<std::size_t>(e.D)};
  for (std::size_t k = 0; k < 6; ++k) m[2 + k] = {mxGetPr(etat[premier_scalaire + k]), 1};
  m[8] = {mxGetPr(etat[zones]), static_cast<std::size_t>(e.Z)};
  return m;
}

}  // namespace cascade
