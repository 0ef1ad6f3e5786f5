// Release of what the unpacking of a zone list allocated.
#include "zones/zones.h"

namespace cascade {

void liberer_memoire_zones(tables_zones& tables, bool garder_formes) {
  // Outline records follow the outline zones in order; each is released with its motif.
  std::size_t n_liberees = 0;
  for (const zone& z : tables.zones) {
    if (n_liberees == tables.formes.size()) break;
    if (classe_de(z.motif) == classe_forme::contour)
      liberer_forme(tables.formes[n_liberees++], z.motif);
  }
  tables.zones = {};
  if (!garder_formes) tables.formes = {};
  tables.ellipses = {};
  tables.shapers = {};
}

}  // namespace cascade
