// New pulses of the zoom, drawn zone by zone with each zone's density.
#include <cmath>

#include "hote/frontiere.h"
#include "tirages/loi.h"
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade {

namespace {

// Candidate count of zone i, its sides widened by r_min_prec for the base zone.
int32_t nombre_candidats(const demande_zoom& d, const zone& z, bool zone_de_base) {
  const double e = zone_de_base ? d.r_min_prec : 0.0;
  const double n =
      candidats_zoom(z.loi.densite, d.c, z.x_max - z.x_min + e, z.y_max - z.y_min + e);
  if (!(n > -2147483649.0 && n < 2147483648.0))
    refuser("Le nombre de points a tirer dans une zone depasse la capacite d'un entier 32 bits !");
  return static_cast<int32_t>(n);
}

bool dans_contour(const zone& z, double x, double y) {
  return appartient_forme(z.coeffs_x.data(), z.coeffs_y.data(), z.x, z.y, z.n_points, x, y) != 0;
}

}  // namespace

void tirer_nouvelles_positions(const demande_zoom& d, const std::vector<zone>& zones,
                               std::vector<liste_positions>& listes) {
  const int32_t n_zones = static_cast<int32_t>(zones.size());
  const double m = d.r_min_prec * 0.5;
  for (int32_t i = 0; i < n_zones; ++i) {
    const zone& z = zones[i];
    liste_positions& liste = listes[i];
    const int32_t n = nombre_candidats(d, z, i == 0);
    if (z.vide == 0)
      tirer_positions(n, z.x_min, z.x_max, z.y_min, z.y_max, d.c, d.r_min, d.r_min_prec, d.dx,
                      liste, d.nx, d.ny);

    if (i > 0) {
      garder_positions(liste, [&](const position_tiree& p) { return dans_contour(z, p.x, p.y); });
      if (z.parent != -1) dans_masque(zones, d.r_min_prec, z.parent, listes, i);
    }

    for (int32_t j = i + 1; j < n_zones; ++j) {
      const zone& plus_tard = zones[j];
      if (plus_tard.parent != -1 && plus_tard.parent != i) continue;
      garder_positions(liste, [&](const position_tiree& p) {
        return p.x < plus_tard.x_min - m || p.x > plus_tard.x_max + m ||
               p.y < plus_tard.y_min - m || p.y > plus_tard.y_max + m ||
               !dans_contour(plus_tard, p.x, p.y);
      });
    }
  }
}

}  // namespace cascade
