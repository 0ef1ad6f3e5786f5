// Steps shared by both modes: which draws of the first simulation stay, and which of its
// zones are left without draws.
#include "composition.h"

namespace cascade::composer_zones {

namespace {

// Sorts the first simulation's draws against an outline and brings the zone tables into line.
// trier_tirages keeps the draws on the wanted side and recounts each zone's draws as it goes;
// retirer_zones_sans_tirages then acts on those counts, so they must be complete before it runs.
// Both side tests try the box first, which spares the spline test for points outside it.
bool dans_le_contour(const contour_decoupe& c, double x, double y) {
  return c.x_min <= x && x <= c.x_max && c.y_min <= y && y <= c.y_max &&
         appartient_forme(c.coeffs_x.data(), c.coeffs_y.data(), c.x, c.y, c.n_points, x, y);
}

bool hors_du_contour(const contour_decoupe& c, double x, double y) {
  return x < c.x_min || x > c.x_max || y < c.y_min || y > c.y_max ||
         !appartient_forme(c.coeffs_x.data(), c.coeffs_y.data(), c.x, c.y, c.n_points, x, y);
}

void retirer_zones_sans_tirages(tables_zones& tables, std::vector<tirage>& gardes) {
  std::vector<zone>& zones = tables.zones;
  std::size_t i = 0;
  while (i < zones.size()) {
    if (zones[i].n_tirages != 0) {
      ++i;
    } else if (i > 0 && a_un_enfant(zones, i)) {
      // An empty zone with children stays, marked, so that their parent index still has a target;
      // zone 0 is never kept this way.
      zones[i].vide = 1;
      ++i;
    } else {
      // i does not advance, because the next zone moves into this index. When zone 0 goes, its
      // successor becomes the base and is tested in turn.
      supprimer_zone(tables, static_cast<int32_t>(i), gardes.data(),
                     static_cast<int32_t>(gardes.size()), false);
      if (i == 0) faire_zone_de_base(zones);
    }
  }
}

}  // namespace

tirages_gardes trier_tirages(const simulation_lue& premiere, tables_zones& tables,
                             const contour_decoupe& contour, bool garder_dedans) {
  tirages_gardes resultat;
  resultat.tirages.reserve(premiere.n_tirages);
  const int32_t n_shapers = n_shapers_liste(premiere.liste);
  int32_t shapers_retires = 0;
  for (zone& z : tables.zones) z.n_tirages = 0;
  for (std::size_t k = 0; k < premiere.n_tirages; ++k) {
    const tirage& t = premiere.tirages[k];
    const bool reste = garder_dedans ? dans_le_contour(contour, t.x, t.y)
                                     : hors_du_contour(contour, t.x, t.y);
    if (reste) {
      resultat.tirages.push_back(t);
      tables.zones[t.indice_zone].n_tirages += 1;
    } else if (static_cast<int64_t>(k) < n_shapers) {
      ++shapers_retires;
    }
  }
  // Shaper draws come first in the input, so k < n_shapers tells them apart: 5 shapers with 2
  // dropped leave 3, still at the front of the kept draws.
  resultat.n_shapers = n_shapers - shapers_retires;
  retirer_zones_sans_tirages(tables, resultat.tirages);
  return resultat;
}

}  // namespace cascade::composer_zones
