/*
 * Builds the tables the drawing kernels read: one zone for the whole domain, plus at most one
 * shape record chosen by the motif's class.
 */
#include <cstddef>

#include "simulation/simulation.h"
#include "tirages/motifs.h"
#include "zones/tables_zones.h"

namespace cascade {
namespace {

// The one zone of a plain simulation: the whole domain, without outline.
zone zone_du_domaine(const parametres_simulation& p) {
  zone z;
  z.n_points = 0;
  z.motif = p.motif;
  z.angle = p.angle;
  z.code_noyau = p.code_noyau;
  z.loi = p.loi;
  z.parent = -1;
  z.vide = 0;
  return z;
}

}  // namespace

formes_simulation::~formes_simulation() { liberer_memoire_zones(tables, true); }

void preparer_formes(const parametres_simulation& p, formes_simulation& f) {
  // Appends, so f must be freshly constructed: a second call would leave two zones.
  f.tables.zones.push_back(zone_du_domaine(p));
  switch (classe_de(p.motif)) {
    case classe_forme::contour: {
      f.contour_x = p.forme.x;
      f.contour_y = p.forme.y;
      f.tables.formes.resize(1);
      forme& contour = f.tables.formes[0];
      contour.n_points = static_cast<int32_t>(f.contour_x.size());
      // The record borrows the storage of f's vectors, so they must be filled before this and not
      // resized afterwards, or the pointers would dangle.
      contour.x = f.contour_x.data();
      contour.y = f.contour_y.data();
      parametres_formes(p.motif, p.angle, contour);
      break;
    }
    case classe_forme::ellipse:
      f.tables.ellipses.push_back(p.forme.ellipse_motif);
      break;
    case classe_forme::profil:
      f.tables.shapers.push_back(shaper_de(p.forme));
      break;
    // The three shape tables stay empty.
    case classe_forme::aucune:
      break;
  }
}

}  // namespace cascade
