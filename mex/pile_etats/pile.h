#pragma once
// The state stack: the nine arrays of a simulation state stored one entry after another
// on the file "pile.dat" of the current directory, and the int32 index table that the
// caller keeps, 5 rows, one column per entry (S, R, C, D, Z), column 0 the oldest.
#include <array>
#include <cstddef>
#include <cstdint>

#include "hote/interface.h"

namespace cascade::pile_etats {

// One column of the table. S = R·C + 6·D + Z + 6, the entry's length in doubles.
struct entree_pile {
  int32_t S;
  int32_t R;
  int32_t C;
  int32_t D;
  int32_t Z;
};

// The nine arrays of one state: field (R × C), draw matrix (6 × D), six scalars and
// zone list (1 × Z), stored as R·C, 6·D, 6 × 1 and Z doubles.
inline constexpr std::size_t nombre_tableaux_etat = 9;
inline constexpr std::size_t tableau_champ = 0;
inline constexpr std::size_t tableau_tirages = 1;
inline constexpr std::size_t tableau_premier_scalaire = 2;
inline constexpr std::size_t tableau_zones = 8;

enum class mode_pile {
  empiler,  // (table, nine arrays) -> new table
  depiler   // (table) -> new table, nine arrays
};

// What a checked call gives the work.
struct demande_pile {
  mode_pile mode = mode_pile::empiler;
  std::size_t n = 0;  // entries of the caller's table
  entree_pile entree{};  // push: the new entry; pop: the top entry
  int64_t debut = 0;     // byte offset of that entry in the file
};

// Checks the call in order (counts, then for a push the table and the state, for a pop
// a non-empty stack and the table): nullptr when it is sound, else the message that
// refuses it. A push refuses a state whose sizes do not fit the table.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_pile& demande);

// Table.

// Number of entries: the table's column count.
inline std::size_t nombre_entrees(const hote::vue_entree& table) { return table.colonnes; }

entree_pile lire_entree(const hote::vue_entree& table, std::size_t c);

// Byte offset of entry c in the file: 8·(S_0 + … + S_{c−1}), in 64 bits.
int64_t debut_entree(const hote::vue_entree& table, std::size_t c);

// Length in doubles of an entry of the given sizes, read from its R, C, D, Z.
int64_t longueur_entree(const entree_pile& e);

// A new int32 table of 5 × colonnes, output 1, holding the first colonnes_copiees columns
// of the old one (colonnes_copiees <= colonnes); returns its data.
int32_t* creer_table(hote::hote_appel& hote, const hote::vue_entree& ancienne,
                     std::size_t colonnes_copiees, std::size_t colonnes);
void ecrire_entree(int32_t* table, std::size_t c, const entree_pile& e);

// State arrays.

// The pieces of one entry in file order: field, draws, six scalars, zone list.
inline constexpr std::size_t nombre_morceaux = 9;
struct morceau_ecrit {
  const double* donnees;
  std::size_t nombre;  // doubles
};
struct morceau_lu {
  double* donnees;
  std::size_t nombre;
};

std::array<morceau_ecrit, nombre_morceaux> morceaux_a_ecrire(const hote::vue_entree* etat,
                                                             const entree_pile& e);

// The data of the nine arrays of a popped entry.
using etat_cree = std::array<double*, nombre_tableaux_etat>;

// Creates the nine arrays of a popped entry, zero-filled, as outputs 2 to 10.
etat_cree creer_etat(hote::hote_appel& hote, const entree_pile& e);

std::array<morceau_lu, nombre_morceaux> morceaux_a_lire(const etat_cree& etat,
                                                        const entree_pile& e);

// File: entries one after another from byte 0, doubles as they lie in memory. Each
// operation opens and closes the file itself and returns nullptr on success or the
// message of its failure, so that no file is left open when the call ends with an error.

inline constexpr const char* nom_fichier_pile = "pile.dat";

// Writes an entry at byte debut: with nouveau_fichier the file is created or emptied
// first (debut is then 0), otherwise it must exist and hold at least debut bytes.
const char* ecrire_entree_fichier(bool nouveau_fichier, int64_t debut,
                                  const std::array<morceau_ecrit, nombre_morceaux>& morceaux);

// Checks that the file exists and holds the doubles doubles of an entry from byte debut
// (debut >= 0, doubles >= 0; a length beyond any file is short of it).
const char* verifier_longueur_fichier(int64_t debut, int64_t doubles);

// Reads an entry from byte debut.
const char* lire_entree_fichier(int64_t debut, const std::array<morceau_lu, nombre_morceaux>& morceaux);

// Leaves an empty file.
const char* vider_fichier();

}  // namespace cascade::pile_etats
