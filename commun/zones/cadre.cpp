// Framing of the zones for a zoom: translated outlines, spline coefficients, boxes
// clipped to the frame, zones that miss the frame removed with their descendants.
#include "zones/zones.h"

namespace cascade {

void cadre_zones(tables_zones& tables, double x_cadre, double y_cadre, double largeur,
                 double hauteur, tirage* tirages, int32_t n_tirages) {
  std::vector<zone>& zones = tables.zones;
  if (zones.empty()) return;

  // The base zone covers the whole frame; an outline it may carry is left untouched.
  zone& base = zones[0];
  base.coeffs_x.clear();
  base.coeffs_y.clear();
  base.x_min = 0.0;
  base.x_max = largeur;
  base.y_min = 0.0;
  base.y_max = hauteur;

  for (std::size_t i = 1; i < zones.size();) {
    zone& z = zones[i];
    const int32_t n = z.n_points;
    for (int32_t p = 0; p < n; ++p) {
      z.x[p] = z.x[p] - x_cadre;
      z.y[p] = z.y[p] - y_cadre;
    }

    const std::size_t n_segments = n > 1 ? static_cast<std::size_t>(n - 1) : 0;
    z.coeffs_x.assign(n_segments, coeffs_segment{});
    z.coeffs_y.assign(n_segments, coeffs_segment{});
    if (n_segments > 0) {
      coeffs_spline(z.x, z.coeffs_x.data(), n);
      coeffs_spline(z.y, z.coeffs_y.data(), n);
    }

    z.x_min = largeur;
    z.x_max = 0.0;
    z.y_min = hauteur;
    z.y_max = 0.0;
    for (std::size_t s = 0; s < n_segments; ++s) {
      bornes(z.coeffs_x[s], z.x[s], &z.x_min, &z.x_max);
      bornes(z.coeffs_y[s], z.y[s], &z.y_min, &z.y_max);
    }
    if (z.x_min < 0.0) z.x_min = 0.0;
    if (z.y_min < 0.0) z.y_min = 0.0;
    if (z.x_max > largeur) z.x_max = largeur;
    if (z.y_max > hauteur) z.y_max = hauteur;

    if (z.x_min >= z.x_max || z.y_min >= z.y_max) {
      z.coeffs_x = {};
      z.coeffs_y = {};
      supprimer_zone(tables, static_cast<int32_t>(i), tirages, n_tirages, true);
    } else {
      ++i;
    }
  }
}

}  // namespace cascade
