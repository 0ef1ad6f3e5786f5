// Restriction of a zone's new pulses to the inside of its ancestors.
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

// The margin m widens only the bounding box; the contour test keeps the zone's own outline. The
// box comes first and spares distant points the contour test.
bool dans_zone_elargie(const zone& z, double m, double x, double y) {
  return z.x_min - m <= x && x <= z.x_max + m && z.y_min - m <= y && y <= z.y_max + m &&
         appartient_forme(z.coeffs_x.data(), z.coeffs_y.data(), z.x, z.y, z.n_points, x, y) != 0;
}

// Climbs to the root ancestor before filtering, so liste ends up with the positions inside zone k
// and all its ancestors. The parent chain must end at -1.
void dans_masque(portee_appel& portee, const std::vector<zone>& zones, double r_min_prec,
                 int32_t k, liste_positions& liste) {
  const zone& masque = zones[k];
  if (masque.parent != -1) dans_masque(portee, zones, r_min_prec, masque.parent, liste);

  const double m = r_min_prec * 0.5;
  garder_positions(portee, liste,
                   [&](const position_tiree& p) { return dans_zone_elargie(masque, m, p.x, p.y); });
}

}  // namespace cascade::zoomer_cascade
