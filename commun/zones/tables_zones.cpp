// The zone and shape tables of an unpacked list: their release, whether they fit the
// widths of the format, and the helpers of the base zone.
#include "zones/zones.h"

namespace cascade {

namespace {

#define HORS_LIMITES "La liste des zones depasse les limites du format : "
constexpr const char* message_zones = HORS_LIMITES "plus de 255 zones !";
constexpr const char* message_formes = HORS_LIMITES "plus de 255 formes !";
constexpr const char* message_ellipses = HORS_LIMITES "plus de 255 ellipses !";
constexpr const char* message_profils = HORS_LIMITES "plus de 255 profils !";
constexpr const char* message_points = HORS_LIMITES "un contour de zone a plus de 65535 points !";
constexpr const char* message_parent =
    HORS_LIMITES "un parent depasse 127 ou ne precede pas sa zone !";
#undef HORS_LIMITES

constexpr std::size_t maximum_par_table = 255;
constexpr int32_t maximum_points = 65535;

}  // namespace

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

const char* verifier_limites(const tables_zones& tables) {
  if (tables.zones.size() > maximum_par_table) return message_zones;
  if (tables.formes.size() > maximum_par_table) return message_formes;
  if (tables.ellipses.size() > maximum_par_table) return message_ellipses;
  if (tables.shapers.size() > maximum_par_table) return message_profils;
  for (std::size_t i = 0; i < tables.zones.size(); ++i) {
    const zone& z = tables.zones[i];
    if (z.n_points > maximum_points) return message_points;
    // A parent shifted past 127 wraps below -1; with at most 255 zones it cannot wrap to
    // -1 itself, since it would have to name zone 255.
    const int32_t parent = z.parent;
    if (!(parent == -1 || (parent >= 0 && static_cast<std::size_t>(parent) < i)))
      return message_parent;
  }
  return nullptr;
}

bool a_un_enfant(const std::vector<zone>& zones, std::size_t i) {
  for (std::size_t j = i + 1; j < zones.size(); ++j)
    if (zones[j].parent == static_cast<int32_t>(i)) return true;
  return false;
}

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
