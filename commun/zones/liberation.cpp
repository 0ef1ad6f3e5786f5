// Release of what the unpacking of a zone list allocated.
#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

void liberer_memoire_zones(tables_zones& tables, bool garder_formes) {
  // Outline records follow the outline zones in order; each is released with its motif.
  std::size_t n_liberees = 0;
  for (const zone& z : tables.zones) {
    if (n_liberees == tables.formes.size()) break;
    if (format_liste::classe_de(z.motif) == format_liste::classe_forme::contour)
      liberer_forme(tables.formes[n_liberees++], z.motif);
  }
  tables.zones = {};
  if (!garder_formes) tables.formes = {};
  tables.ellipses = {};
  tables.shapers = {};
}

}  // namespace cascade
