// Restriction of a zone's new pulses to the inside of its ancestors.
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade {

void dans_masque(const std::vector<zone>& zones, double r_min_prec, int32_t k,
                 std::vector<liste_positions>& listes, int32_t i) {
  const zone& masque = zones[k];
  if (masque.parent != -1) dans_masque(zones, r_min_prec, masque.parent, listes, i);

  const double m = r_min_prec * 0.5;
  garder_positions(listes[i], [&](const position_tiree& p) {
    return masque.x_min - m <= p.x && p.x <= masque.x_max + m && masque.y_min - m <= p.y &&
           p.y <= masque.y_max + m &&
           appartient_forme(masque.coeffs_x.data(), masque.coeffs_y.data(), masque.x, masque.y,
                            masque.n_points, p.x, p.y) != 0;
  });
}

}  // namespace cascade
