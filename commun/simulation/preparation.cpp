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

// The simulation's own copy of the caller's outline; a spline outline is closed here,
// each coordinate on its own.
void copier_contour(const parametres_simulation& p, std::vector<double>& x,
                    std::vector<double>& y) {
  const std::size_t m = static_cast<std::size_t>(p.n_points);
  x.assign(p.points, p.points + m);
  y.assign(p.points + m, p.points + 2 * m);
  if (est_spline(p.motif)) {
    if (x[m - 1] != x[0]) x[m - 1] = x[0];
    if (y[m - 1] != y[0]) y[m - 1] = y[0];
  }
}

}  // namespace

formes_simulation::~formes_simulation() { liberer_memoire_zones(tables, true); }

void preparer_formes(const parametres_simulation& p, formes_simulation& f) {
  f.tables.zones.push_back(zone_du_domaine(p));
  switch (classe_de(p.motif)) {
    case classe_forme::contour: {
      copier_contour(p, f.contour_x, f.contour_y);
      f.tables.formes.resize(1);
      forme& contour = f.tables.formes[0];
      contour.n_points = p.n_points;
      contour.x = f.contour_x.data();
      contour.y = f.contour_y.data();
      parametres_formes(p.motif, p.angle, contour);
      break;
    }
    case classe_forme::ellipse:
      f.tables.ellipses.push_back(p.ellipse_motif);
      break;
    case classe_forme::profil:
      f.tables.shapers.push_back(p.shaper_motif);
      break;
    case classe_forme::aucune:
      break;
  }
}

}  // namespace cascade
