// The draw matrix check, after a sound zone list. Input: the list length in doubles
// (2 bytes), the list, then the draw records (48 bytes each, a partial one dropped),
// each part held in an array of exactly its size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tirages/tirage.h"
#include "zones/zones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  using namespace cascade;
  if (taille < 2) return 0;
  std::size_t longueur = static_cast<std::size_t>(donnees[0] | (donnees[1] << 8));
  donnees += 2;
  taille -= 2;
  if (longueur * sizeof(double) > taille) longueur = taille / sizeof(double);
  std::vector<double> liste(longueur);
  if (longueur > 0) std::memcpy(liste.data(), donnees, longueur * sizeof(double));
  if (verifier_liste_zones(liste.data(), longueur) != nullptr) return 0;

  donnees += longueur * sizeof(double);
  taille -= longueur * sizeof(double);
  std::vector<tirage> tirages(taille / sizeof(tirage));
  if (!tirages.empty()) std::memcpy(tirages.data(), donnees, tirages.size() * sizeof(tirage));
  if (verifier_tirages(tirages.data(), tirages.size(), liste.data()) != nullptr) return 0;

  // Accepted draws name records that the unpacked tables hold, shapers first: what the
  // kernels index without checking.
  std::vector<double> lue(liste);
  tables_zones tables;
  lire_liste_zones(lue.data(), tables);
  const std::size_t n_shapers = static_cast<std::size_t>(n_shapers_liste(liste.data()));
  for (std::size_t i = 0; i < tirages.size(); ++i) {
    const tirage& t = tirages[i];
    const std::size_t forme = static_cast<std::size_t>(t.indice_forme);
    bool sain = t.indice_zone >= 0 && static_cast<std::size_t>(t.indice_zone) < tables.zones.size();
    if (t.motif == 5 || t.motif == 6) sain = sain && forme < tables.formes.size();
    if (t.motif == 7) sain = sain && forme < tables.ellipses.size();
    if (t.motif == 8) sain = sain && forme < tables.shapers.size();
    sain = sain && (est_shaper(t.motif) != 0) == (i < n_shapers);
    if (!sain) {
      std::fprintf(stderr, "defaut des tirages : le tirage %zu est accepte mais nomme un "
                   "enregistrement absent ou est mal range\n", i);
      std::abort();
    }
  }
  liberer_memoire_zones(tables, false);
  return 0;
}
