// Old draws that still reach the new grid, moved into frame coordinates.
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade {

void garder_anciens_tirages(const demande_zoom& d, std::vector<tirage>& anciens,
                            const std::vector<int16_t>& zone_initiale,
                            const std::vector<bool>& zone_gardee, std::vector<zone>& zones,
                            liste_positions& liste_anciens, int32_t& n_shapers_courant) {
  const double x_bas = d.x_cadre - 0.5, x_haut = d.x_cadre + d.largeur + 0.5;
  const double y_bas = d.y_cadre - 0.5, y_haut = d.y_cadre + d.hauteur + 0.5;
  auto dans_cadre = [&](const tirage& t) {
    return x_bas <= t.x && t.x <= x_haut && y_bas <= t.y && t.y <= y_haut;
  };
  // Draws of a zone that the framing removed are dropped: their indices no longer name
  // their own zone and shape record.
  auto candidat = [&](std::size_t k) {
    return zone_gardee[zone_initiale[k]] && dans_cadre(anciens[k]);
  };

  std::size_t n_candidats = 0;
  for (std::size_t k = 0; k < anciens.size(); ++k)
    if (candidat(k)) ++n_candidats;
  liste_anciens.reserve(n_candidats);

  std::size_t gardes = 0;
  for (std::size_t k = 0; k < anciens.size(); ++k) {
    const tirage t = anciens[k];
    if (candidat(k) &&
        zone_influence(t.x - d.x_cadre, t.y - d.y_cadre, t.r, d.nx, d.ny, d.dx, liste_anciens)) {
      tirage& garde = anciens[gardes++];
      garde = t;
      garde.x -= d.x_cadre;
      garde.y -= d.y_cadre;
      zones[garde.indice_zone].n_tirages += 1;
    } else if (est_shaper(t.motif)) {
      n_shapers_courant -= 1;
    }
  }
  anciens.resize(gardes);
}

}  // namespace cascade
