#pragma once
// The file "pile.dat" of the current directory: entries one after another from byte 0,
// doubles as they lie in memory. Each operation opens and closes the file itself and
// returns nullptr on success or the message of its failure, so that no file is left
// open when the call ends with an error.
#include <array>
#include <cstddef>
#include <cstdint>

namespace cascade {

inline constexpr const char* nom_fichier_pile = "pile.dat";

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

}  // namespace cascade
