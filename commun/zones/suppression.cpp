// Removal of one zone (and, when recursive, its descendants) with the renumbering of
// the later zones, the shape tables and the draws.
#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

using namespace format_liste;

namespace {

template <class Enregistrement>
void retirer(std::vector<Enregistrement>& table, int32_t indice) {
  if (indice >= 0 && static_cast<std::size_t>(indice) < table.size())
    table.erase(table.begin() + indice);
}

}  // namespace

void supprimer_zone(tables_zones& tables, int32_t k, tirage* tirages, int32_t n_tirages,
                    bool recursif) {
  std::vector<zone>& zones = tables.zones;

  // Children: removed with it, or handed over to its parent. Zones after k move down
  // as recursive removals shorten the table, so the same position is examined again.
  for (std::size_t j = static_cast<std::size_t>(k) + 1; j < zones.size();) {
    if (static_cast<int32_t>(zones[j].parent) == k) {
      if (recursif) {
        supprimer_zone(tables, static_cast<int32_t>(j), tirages, n_tirages, recursif);
        continue;
      }
      zones[j].parent = zones[k].parent;
    }
    ++j;
  }

  // Its shape record.
  const zone& supprimee = zones[k];
  const classe_forme classe = classe_de(supprimee.motif);
  switch (classe) {
    case classe_forme::contour:
      if (supprimee.indice_forme >= 0 &&
          static_cast<std::size_t>(supprimee.indice_forme) < tables.formes.size())
        liberer_forme(tables.formes[supprimee.indice_forme], supprimee.motif);
      retirer(tables.formes, supprimee.indice_forme);
      break;
    case classe_forme::ellipse:
      retirer(tables.ellipses, supprimee.indice_forme);
      break;
    case classe_forme::profil:
      retirer(tables.shapers, supprimee.indice_forme);
      break;
    case classe_forme::aucune:
      break;
  }
  const bool renumeroter_formes = classe != classe_forme::aucune;

  // Later zones: shape indices of its class, parents above k, parents left at 0.
  for (std::size_t j = static_cast<std::size_t>(k) + 1; j < zones.size(); ++j) {
    zone& z = zones[j];
    if (renumeroter_formes && classe_de(z.motif) == classe) --z.indice_forme;
    if (static_cast<int32_t>(z.parent) > k) --z.parent;
    if (z.parent == 0) z.parent = -1;
  }
  zones.erase(zones.begin() + k);

  // Draws of later zones.
  for (int32_t i = 0; i < n_tirages; ++i) {
    tirage& t = tirages[i];
    if (t.indice_zone > k) {
      --t.indice_zone;
      if (renumeroter_formes && classe_de(motif_de(t)) == classe) --t.indice_forme;
    }
  }
}

}  // namespace cascade
