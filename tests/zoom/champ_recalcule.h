#pragma once
// The field of a draw matrix and its zone list recomputed on a grid from the draws alone.
#include <vector>

#include "champ/champ.h"
#include "tirages/positions.h"
#include "zoom/essai_zones.h"

namespace essai {

// Draws whose support misses the grid are skipped, as the zoom drops them.
inline std::vector<double> champ_recalcule(const std::vector<tirage>& tirages,
                                           std::vector<double> liste, int32_t nx, int32_t ny,
                                           double dx, double decalage_x = 0.0,
                                           double decalage_y = 0.0) {
  liste_lue lue(std::move(liste));
  cascade::liste_positions positions;
  positions.reserve(tirages.size());
  std::vector<tirage> retenus;
  int32_t n_shapers = 0;
  for (const tirage& t : tirages)
    if (cascade::zone_influence(t.x - decalage_x, t.y - decalage_y, t.r, nx, ny, dx, positions)) {
      retenus.push_back(t);
      retenus.back().x -= decalage_x;
      retenus.back().y -= decalage_y;
      if (cascade::est_shaper(t.motif)) ++n_shapers;
    }
  std::vector<double> Qr(static_cast<std::size_t>(nx) * ny);
  cascade::calcul_Qr(dx, nx, ny, Qr.data(), lue.tables.formes.data(),
                     lue.tables.ellipses.data(), lue.tables.shapers.data(), n_shapers,
                     positions.data(), static_cast<int32_t>(retenus.size()), retenus.data());
  return Qr;
}

}  // namespace essai
