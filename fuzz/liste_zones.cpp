// The zone list check and, for the lists it accepts, the unpacking, the packing and the
// release. The input's bytes are the list's doubles (a trailing partial double is
// dropped), held in an array of exactly that size so that any read past its end is
// reported.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zones/format_liste.h"
#include "zones/zones.h"

namespace {

[[noreturn]] void defaut(const char* quoi) {
  std::fprintf(stderr, "defaut de la liste des zones : %s\n", quoi);
  std::abort();
}

// Unpacking tilts the horizontal edges of a fixed polygon in the list's own storage,
// so such a list does not come back byte for byte.
bool a_un_polygone_fixe(const cascade::tables_zones& tables) {
  for (const cascade::zone& z : tables.zones)
    if (z.motif == cascade::motif_impulsion::polygone && z.angle == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  using namespace cascade;
  const std::size_t longueur = taille / sizeof(double);
  std::vector<double> liste(longueur);
  if (longueur > 0) std::memcpy(liste.data(), donnees, longueur * sizeof(double));
  if (verifier_liste_zones(liste.data(), longueur) != nullptr) return 0;

  std::vector<double> lue(liste);
  tables_zones tables;
  const int32_t n_zones = lire_liste_zones(lue.data(), tables);
  using namespace format_liste;
  if (n_zones != lire<uint8_t>(liste.data(), octet_n_zones) ||
      tables.formes.size() != lire<uint8_t>(liste.data(), octet_n_formes) ||
      tables.ellipses.size() != lire<uint8_t>(liste.data(), octet_n_ellipses) ||
      tables.shapers.size() != lire<uint8_t>(liste.data(), octet_n_profils))
    defaut("les tables ne suivent pas les comptes de l'en-tete");
  if (verifier_limites(tables) != nullptr) defaut("une liste acceptee depasse les limites du format");
  if (longueur_liste_zones(tables) != longueur) defaut("la longueur reemballee differe");

  std::vector<double> reemballee(longueur);
  ecrire_liste_zones(tables, n_shapers_liste(liste.data()), reemballee.data());
  if (!a_un_polygone_fixe(tables) &&
      std::memcmp(reemballee.data(), liste.data(), longueur * sizeof(double)) != 0)
    defaut("la liste reemballee differe de la liste lue");
  if (verifier_liste_zones(reemballee.data(), longueur) != nullptr)
    defaut("la liste reemballee est refusee");

  liberer_memoire_zones(tables, false);
  return 0;
}
