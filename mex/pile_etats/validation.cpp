// Checks of a stack call: the argument counts, then the table and, for a push, the
// nine arrays of the state.
#include <cstdint>
#include <limits>

#include "hote/entrees.h"
#include "pile.h"

namespace cascade::pile_etats {

namespace {

constexpr uint64_t plus_grand_entier32 = std::numeric_limits<int32_t>::max();

bool est_vide(const hote::vue_entree& a) { return a.lignes == 0 || a.colonnes == 0; }

// A table with entries must be a real int32 matrix of 5 rows whose values are not
// negative; an empty stack is any array with no columns.
const char* verifier_table(const hote::vue_entree& table) {
  const std::size_t n = nombre_entrees(table);
  if (n == 0) return nullptr;
  if (table.classe != hote::classe_element::entier32 || table.complexe || table.lignes != 5) {
    return "La table de la pile doit etre une matrice int32 de 5 lignes !";
  }
  const int32_t* t = static_cast<const int32_t*>(table.donnees);
  for (std::size_t k = 0; k < 5 * n; ++k) {
    if (t[k] < 0) return "La table de la pile contient une taille negative !";
  }
  return nullptr;
}

// The arrays of a push must be real double matrices holding at least what is stored;
// gives the new entry's column.
const char* verifier_etat(const hote::vue_entree* etat, entree_pile* entree) {
  for (std::size_t k = 0; k < nombre_tableaux_etat; ++k) {
    if (!est_reel_double(etat[k])) {
      return "Les tableaux de l'etat doivent etre des matrices reelles de doubles !";
    }
  }
  const uint64_t R = etat[tableau_champ].lignes;
  const uint64_t C = etat[tableau_champ].colonnes;
  const uint64_t D = etat[tableau_tirages].colonnes;
  const uint64_t Z = etat[tableau_zones].colonnes;
  // Six doubles per draw column and one per zone list column are stored: the arrays
  // must hold them.
  if (D > 0 && etat[tableau_tirages].lignes < 6) {
    return "La matrice des tirages doit avoir au moins 6 lignes !";
  }
  for (std::size_t k = tableau_premier_scalaire; k < tableau_premier_scalaire + 6; ++k) {
    if (est_vide(etat[k])) return "Les six valeurs scalaires de l'etat ne doivent pas etre vides !";
  }
  if (Z > 0 && etat[tableau_zones].lignes == 0) {
    return "La liste des zones doit avoir au moins une ligne !";
  }
  const bool tailles_entieres = R <= plus_grand_entier32 && C <= plus_grand_entier32 &&
                                D <= plus_grand_entier32 && Z <= plus_grand_entier32;
  if (!tailles_entieres || R * C + 6 * D + Z + 6 > plus_grand_entier32) {
    return "L'etat est trop grand pour la table de la pile !";
  }
  *entree = {static_cast<int32_t>(R * C + 6 * D + Z + 6), static_cast<int32_t>(R), static_cast<int32_t>(C),
             static_cast<int32_t>(D), static_cast<int32_t>(Z)};
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_pile& demande) {
  if (nrhs == 10 && nlhs == 1) {
    const hote::vue_entree& table = prhs[0];
    demande.mode = mode_pile::empiler;
    if (const char* refus = verifier_table(table)) return refus;
    if (const char* refus = verifier_etat(prhs + 1, &demande.entree)) return refus;
    demande.n = nombre_entrees(table);
    demande.debut = debut_entree(table, demande.n);
    return nullptr;
  }
  if (nrhs == 1 && nlhs == 10) {
    const hote::vue_entree& table = prhs[0];
    demande.mode = mode_pile::depiler;
    demande.n = nombre_entrees(table);
    if (demande.n == 0) return "La pile est vide !";
    if (const char* refus = verifier_table(table)) return refus;
    demande.entree = lire_entree(table, demande.n - 1);
    demande.debut = debut_entree(table, demande.n - 1);
    return nullptr;
  }
  return "Mauvais nombre d'arguments !";
}

}  // namespace cascade::pile_etats
