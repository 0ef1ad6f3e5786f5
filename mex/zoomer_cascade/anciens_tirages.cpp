// Old draws that still reach the new grid, moved into frame coordinates.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "parallele/parallele.h"
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

namespace {

// The frame widened by 0.5 on every side, and which old draws are examined.
struct examen_anciens {
  double x_bas, x_haut, y_bas, y_haut;
  const tirages_anciens& anciens;
  const std::vector<int16_t>& zone_initiale;
  const std::vector<bool>& zone_gardee;

  // Draws of a zone that the framing removed are dropped: their indices no longer name
  // their own zone and shape record.
  bool candidat(std::size_t k) const {
    const tirage& t = anciens[k];
    return zone_gardee[zone_initiale[k]] && x_bas <= t.x && t.x <= x_haut && y_bas <= t.y &&
           t.y <= y_haut;
  }
};

// The plain form: one draw after another, compacted in place.
void garder_un_a_un(const demande_zoom& d, const examen_anciens& e, tirages_anciens& anciens,
                    std::vector<zone>& zones, liste_positions& liste_anciens,
                    int32_t& n_shapers_courant) {
  std::size_t n_candidats = 0;
  for (std::size_t k = 0; k < anciens.size(); ++k)
    if (e.candidat(k)) ++n_candidats;
  liste_anciens.reserve(n_candidats);

  std::size_t gardes = 0;
  for (std::size_t k = 0; k < anciens.size(); ++k) {
    const tirage t = anciens[k];
    if (e.candidat(k) &&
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

// The threaded form: each block of draws is tested on a thread, then, once the prefix
// sums give every block its place, writes its kept draws and their positions into new
// arrays. The counts per zone and of the shapers follow in one pass.
void garder_par_blocs(portee_appel& portee, const demande_zoom& d, const examen_anciens& e,
                      tirages_anciens& anciens, std::vector<zone>& zones,
                      liste_positions& liste_anciens, int32_t& n_shapers_courant) {
  const std::size_t n = anciens.size();
  const decoupage blocs = decouper(portee, n, 2048);
  std::vector<unsigned char> garde(n);
  std::vector<std::size_t> places(static_cast<std::size_t>(blocs.n_blocs) + 1, 0);
  auto bornes_bloc = [&](int32_t b, std::size_t& debut, std::size_t& fin) {
    debut = static_cast<std::size_t>(b) * blocs.taille;
    fin = std::min(n, debut + blocs.taille);
  };
  pour_chaque_tache(portee, blocs.n_blocs, [&](int32_t b) {
    std::size_t debut, fin, compte = 0;
    bornes_bloc(b, debut, fin);
    for (std::size_t k = debut; k < fin; ++k) {
      const tirage& t = anciens[k];
      position_tiree p;
      garde[k] = e.candidat(k) &&
                 noeuds_couverts(t.x - d.x_cadre, t.y - d.y_cadre, t.r, d.nx, d.ny, d.dx, p);
      compte += garde[k];
    }
    places[static_cast<std::size_t>(b) + 1] = compte;
  });
  for (int32_t b = 0; b < blocs.n_blocs; ++b) places[b + 1] += places[b];

  const std::size_t gardes = places[static_cast<std::size_t>(blocs.n_blocs)];
  tirages_anciens gardes_tirages(gardes);
  liste_anciens.resize(gardes);
  pour_chaque_tache(portee, blocs.n_blocs, [&](int32_t b) {
    std::size_t debut, fin;
    bornes_bloc(b, debut, fin);
    std::size_t place = places[static_cast<std::size_t>(b)];
    for (std::size_t k = debut; k < fin; ++k) {
      if (garde[k] == 0) continue;
      tirage t = anciens[k];
      noeuds_couverts(t.x - d.x_cadre, t.y - d.y_cadre, t.r, d.nx, d.ny, d.dx,
                      liste_anciens[place]);
      t.x -= d.x_cadre;
      t.y -= d.y_cadre;
      gardes_tirages[place++] = t;
    }
  });
  for (std::size_t k = 0; k < n; ++k) {
    if (garde[k] != 0) zones[anciens[k].indice_zone].n_tirages += 1;
    else if (est_shaper(anciens[k].motif)) n_shapers_courant -= 1;
  }
  anciens.swap(gardes_tirages);
}

}  // namespace

void garder_anciens_tirages(portee_appel& portee, const demande_zoom& d, tirages_anciens& anciens,
                            const std::vector<int16_t>& zone_initiale,
                            const std::vector<bool>& zone_gardee, std::vector<zone>& zones,
                            liste_positions& liste_anciens, int32_t& n_shapers_courant) {
  const examen_anciens e{d.x_cadre - 0.5, d.x_cadre + d.largeur + 0.5,   d.y_cadre - 0.5,
                         d.y_cadre + d.hauteur + 0.5, anciens, zone_initiale, zone_gardee};
  if (portee.simple())
    garder_un_a_un(d, e, anciens, zones, liste_anciens, n_shapers_courant);
  else
    garder_par_blocs(portee, d, e, anciens, zones, liste_anciens, n_shapers_courant);
}

}  // namespace cascade::zoomer_cascade
