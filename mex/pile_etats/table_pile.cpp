/*
 * Reads and rebuilds the caller's index table, five int32 values per column, and derives from it
 * where an entry starts in the file and how long it is; indices and row counts are not checked
 * here, so the table must be validated first.
 */
#include "pile.h"

#include <cstring>

namespace cascade::pile_etats {

namespace {
const int32_t* donnees(const hote::vue_entree& table) {
  return static_cast<const int32_t*>(table.donnees);
}
}  // namespace

entree_pile lire_entree(const hote::vue_entree& table, std::size_t c) {
  const int32_t* colonne = donnees(table) + 5 * c;
  return {colonne[0], colonne[1], colonne[2], colonne[3], colonne[4]};
}

int64_t debut_entree(const hote::vue_entree& table, std::size_t c) {
  const int32_t* t = donnees(table);
  int64_t doubles = 0;
  // With S = 20 and 30 in the first two columns, entry 2 starts at byte 8 * 50 = 400.
  for (std::size_t k = 0; k < c; ++k) doubles += t[5 * k];
  return 8 * doubles;
}

int64_t longueur_entree(const entree_pile& e) {
  // Widened before multiplying: R = C = 65536 already gives 4294967296, beyond int32.
  return int64_t{e.R} * e.C + 6 * int64_t{e.D} + e.Z + 6;
}

int32_t* creer_table(hote::hote_appel& hote, const hote::vue_entree& ancienne,
                     std::size_t colonnes_copiees, std::size_t colonnes) {
  int32_t* table = hote.creer_entiers32(0, 5, colonnes);
  // With nothing to copy the old table is not read: an empty stack may be an array of another
  // class.
  if (colonnes_copiees > 0)
    std::memcpy(table, donnees(ancienne), 5 * colonnes_copiees * sizeof(int32_t));
  return table;
}

void ecrire_entree(int32_t* table, std::size_t c, const entree_pile& e) {
  int32_t* colonne = table + 5 * c;
  colonne[0] = e.S;
  colonne[1] = e.R;
  colonne[2] = e.C;
  colonne[3] = e.D;
  colonne[4] = e.Z;
}

}  // namespace cascade::pile_etats
