// Insertion mode: the first simulation's draws outside the second's base outline, then
// the second simulation's draws and zones, its base zone becoming a region.
#include <algorithm>

#include "composition.h"
#include "concatener.h"
#include "hote/frontiere.h"

namespace cascade::composer_zones {

namespace {

// Moves the second simulation's draws past the first list's zones and shape records.
void renumeroter(std::vector<tirage>& tirages, const tables_zones& premieres) {
  const int16_t zones = static_cast<int16_t>(premieres.zones.size());
  const int16_t formes = static_cast<int16_t>(premieres.formes.size());
  const int16_t ellipses = static_cast<int16_t>(premieres.ellipses.size());
  const int16_t profils = static_cast<int16_t>(premieres.shapers.size());
  for (tirage& t : tirages) {
    t.indice_zone = static_cast<int16_t>(t.indice_zone + zones);
    int16_t decalage = 0;
    switch (classe_de(motif_de(t))) {
      case classe_forme::contour: decalage = formes; break;
      case classe_forme::ellipse: decalage = ellipses; break;
      case classe_forme::profil: decalage = profils; break;
      case classe_forme::aucune: break;
    }
    t.indice_forme = static_cast<int16_t>(t.indice_forme + decalage);
  }
}

// Parent bytes of the second list past the first list's zones; a parent pushed beyond
// the format's width wraps and is refused by the limit check.
void renumeroter_parents(std::vector<zone>& zones, std::size_t decalage) {
  for (zone& z : zones)
    if (z.parent != -1) z.parent = static_cast<int8_t>(z.parent + static_cast<int32_t>(decalage));
}

}  // namespace

void inserer(const demande_composition& d, hote::hote_appel& hote) {
  std::vector<double> liste_1(d.premiere.liste, d.premiere.liste + d.premiere.longueur_liste);
  std::vector<double> liste_2(d.seconde.liste, d.seconde.liste + d.seconde.longueur_liste);
  tables_zones tables_1, tables_2;
  lire_liste_zones(liste_1.data(), tables_1);
  lire_liste_zones(liste_2.data(), tables_2);
  const zone& region = tables_2.zones[0];
  const contour_decoupe decoupe = preparer_contour(region.n_points, region.x, region.y);

  const tirages_gardes gardes = trier_tirages(d.premiere, tables_1, decoupe, false);
  std::vector<tirage> secondes(d.seconde.tirages, d.seconde.tirages + d.seconde.n_tirages);
  renumeroter(secondes, tables_1);
  renumeroter_parents(tables_2.zones, tables_1.zones.size());

  tables_zones tables;
  tables.zones = concatener(tables_1.zones, tables_2.zones);
  tables.formes = concatener(tables_1.formes, tables_2.formes);
  tables.ellipses = concatener(tables_1.ellipses, tables_2.ellipses);
  tables.shapers = concatener(tables_1.shapers, tables_2.shapers);
  if (const char* message = verifier_limites(tables)) refuser(message);

  // Shaper draws first: the kept shapers of the first, the second's, then the others.
  const std::size_t k1 = static_cast<std::size_t>(gardes.n_shapers);
  const int32_t s2 = n_shapers_liste(d.seconde.liste);
  const std::size_t n2 = static_cast<std::size_t>(s2);
  tirage* sortie = tirages_de(hote.creer_doubles(0, 6, gardes.tirages.size() + secondes.size()));
  sortie = std::copy(gardes.tirages.begin(), gardes.tirages.begin() + k1, sortie);
  sortie = std::copy(secondes.begin(), secondes.begin() + n2, sortie);
  sortie = std::copy(gardes.tirages.begin() + k1, gardes.tirages.end(), sortie);
  std::copy(secondes.begin() + n2, secondes.end(), sortie);

  double* liste_sortie = nullptr;
  construire_liste_zones(tables, gardes.n_shapers + s2, hote, 1, &liste_sortie);
  liberer_memoire_zones(tables, false);
}

}  // namespace cascade::composer_zones
