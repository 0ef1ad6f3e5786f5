// Zones of the zoom left without any pulse.
#include "zoom.h"

namespace cascade::zoomer_cascade {

void retirer_zones_vides(tables_zones& tables, std::vector<liste_positions>& listes,
                         std::vector<tirage>& anciens, int32_t n_anciens) {
  std::vector<zone>& zones = tables.zones;
  std::size_t i = 0;
  while (i < zones.size()) {
    if (zones[i].n_tirages + listes[i].size() != 0) {
      ++i;
      continue;
    }
    if (i > 0 && a_un_enfant(zones, i)) {
      zones[i].vide = 1;
      ++i;
      continue;
    }
    zones[i].coeffs_x.clear();
    zones[i].coeffs_y.clear();
    listes.erase(listes.begin() + static_cast<std::ptrdiff_t>(i));
    supprimer_zone(tables, static_cast<int32_t>(i), anciens.data(), n_anciens, false);
    // The base zone covers the whole domain: a region that takes its place leaves its
    // outline behind, so that the list keeps an outline-free zone 0 and can be zoomed again.
    if (i == 0) faire_zone_de_base(zones);
  }
}

}  // namespace cascade::zoomer_cascade
