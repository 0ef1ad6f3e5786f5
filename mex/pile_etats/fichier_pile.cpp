// 64-bit file offsets, so that a stack beyond 2 GiB works on every platform.
#define _FILE_OFFSET_BITS 64
#include "pile.h"

#include <sys/types.h>

#include <cstdio>
#include <memory>

namespace cascade::pile_etats {

// longueur and aller_a pass positions through off_t; with 32 bits, offsets from 2147483648 on
// would not fit.
static_assert(sizeof(off_t) >= 8, "les positions dans pile.dat doivent tenir sur 64 bits");

namespace {

const char* message_ouverture = "Impossible d'ouvrir le fichier pile.dat !";
const char* message_ecriture = "Impossible d'ecrire dans le fichier pile.dat !";
const char* message_lecture = "Impossible de lire le fichier pile.dat !";
const char* message_trop_court = "Le fichier pile.dat est plus court que la table de la pile !";

struct fermeture {
  // Covers the reads and the early returns, where the result of fclose is dropped; writes that
  // succeed end in fermer, which checks it.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using fichier = std::unique_ptr<std::FILE, fermeture>;

fichier ouvrir(const char* mode) { return fichier(std::fopen(nom_fichier_pile, mode)); }

// The file's length, or -1 when it cannot be measured.
int64_t longueur(std::FILE* f) {
  // The position is left at the end of the file, so a caller must seek before it writes.
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return static_cast<int64_t>(ftello(f));
}

bool aller_a(std::FILE* f, int64_t position) {
  return fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
}

// fclose flushes the buffer: its result tells whether the last bytes reached the file.
bool fermer(fichier f) { return std::fclose(f.release()) == 0; }

}  // namespace

const char* ecrire_entree_fichier(bool nouveau_fichier, int64_t debut,
                                  const std::array<morceau_ecrit, nombre_morceaux>& morceaux) {
  // r+b keeps the entries below debut and fails on a missing file; wb would erase them.
  fichier f = ouvrir(nouveau_fichier ? "wb" : "r+b");
  if (!f) return message_ouverture;
  if (!nouveau_fichier) {
    const int64_t taille = longueur(f.get());
    if (taille < 0) return message_lecture;
    // Seeking past the end would succeed and the write would leave a gap. A longer file is
    // accepted: a pop leaves its entry's bytes in place unless the stack becomes empty, and the
    // next push overwrites them from debut.
    if (taille < debut) return message_trop_court;
    if (!aller_a(f.get(), debut)) return message_ecriture;
  }
  for (const morceau_ecrit& m : morceaux) {
    // An empty piece, such as the zone list when Z = 0, is skipped whatever its pointer.
    if (m.nombre > 0 && std::fwrite(m.donnees, sizeof(double), m.nombre, f.get()) != m.nombre) {
      return message_ecriture;
    }
  }
  return fermer(std::move(f)) ? nullptr : message_ecriture;
}

const char* verifier_longueur_fichier(int64_t debut, int64_t doubles) {
  fichier f = ouvrir("rb");
  if (!f) return message_ouverture;
  const int64_t taille = longueur(f.get());
  if (taille < 0) return message_lecture;
  // Compared as doubles past debut, so that no byte count overflows.
  if (taille < debut) return message_trop_court;
  // The division drops a trailing partial double: with debut = 80 and taille = 175, 95 / 8 gives
  // 11, so an entry of 12 doubles is refused.
  return (taille - debut) / 8 < doubles ? message_trop_court : nullptr;
}

const char* lire_entree_fichier(int64_t debut, const std::array<morceau_lu, nombre_morceaux>& morceaux) {
  fichier f = ouvrir("rb");
  if (!f) return message_ouverture;
  if (!aller_a(f.get(), debut)) return message_lecture;
  for (const morceau_lu& m : morceaux) {
    // A seek past the end does not fail, so a short file shows here as a short count, with earlier
    // pieces already filled.
    if (m.nombre > 0 && std::fread(m.donnees, sizeof(double), m.nombre, f.get()) != m.nombre) {
      return message_lecture;
    }
  }
  return nullptr;
}

const char* vider_fichier() {
  fichier f = ouvrir("wb");
  if (!f) return "Impossible de vider le fichier pile.dat !";
  return fermer(std::move(f)) ? nullptr : "Impossible de vider le fichier pile.dat !";
}

}  // namespace cascade::pile_etats
