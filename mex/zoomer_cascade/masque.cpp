// Restriction of a zone's new pulses to the inside of its ancestors.
#include "zoom.h"

namespace cascade {

void dans_masque(const std::vector<zone>& zones, double r_min_prec, int32_t k,
                 std::vector<liste_positions>& listes, int32_t i) {
  const zone& masque = zones[k];
  if (masque.parent != -1) dans_masque(zones, r_min_prec, masque.parent, listes, i);

  const double m = r_min_prec * 0.5;
  liste_positions& liste = listes[i];
  std::size_t gardees = 0;
  for (const position_tiree& p : liste) {
    const bool dedans = masque.x_min - m <= p.x && p.x <= masque.x_max + m &&
                        masque.y_min - m <= p.y && p.y <= masque.y_max + m &&
                        appartient_forme(masque.coeffs_x.data(), masque.coeffs_y.data(),
                                         masque.x, masque.y, masque.n_points, p.x, p.y);
    if (dedans) liste[gardees++] = p;
  }
  liste.resize(gardees);
}

}  // namespace cascade
