// The base zone and the header of a packed list.
#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

int32_t n_shapers_liste(const double* liste) {
  return format_liste::lire<int32_t>(liste, format_liste::octet_n_shapers);
}

// The first double is the list's header, so the base zone's block starts at liste + 1; a list
// without zones has no such block to read.
int32_t points_zone_0(const double* liste) {
  if (format_liste::lire<uint8_t>(liste, format_liste::octet_n_zones) == 0) return 0;
  return format_liste::lire<uint16_t>(liste + 1, format_liste::octet_n_points);
}

// The search starts after i, so it relies on children standing later in the table than their
// parent.
bool a_un_enfant(const std::vector<zone>& zones, std::size_t i) {
  for (std::size_t j = i + 1; j < zones.size(); ++j)
    if (zones[j].parent == static_cast<int32_t>(i)) return true;
  return false;
}

// The outline pointers are dropped without freeing what they point to.
void faire_zone_de_base(std::vector<zone>& zones) {
  if (zones.empty()) return;
  zone& base = zones[0];
  base.n_points = 0;
  base.x = nullptr;
  base.y = nullptr;
  base.coeffs_x.clear();
  base.coeffs_y.clear();
}

}  // namespace cascade
