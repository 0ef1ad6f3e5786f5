// Whether tables about to be packed fit the widths of the zone list format.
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

}  // namespace cascade
