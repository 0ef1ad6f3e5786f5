// The body of one simulation, run once every input has been checked.
#include <cmath>
#include <cstddef>
#include <vector>

#include "alea/graine.h"
#include "champ/champ.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "simulation.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "tirages/sorties.h"
#include "zones/zones.h"

namespace cascade::simuler_cascade {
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

void simuler(const parametres_simulation& p, int nlhs, hote::hote_appel& hote) {
  tables_zones tables;
  tables.zones.push_back(zone_du_domaine(p));
  std::vector<double> contour_x, contour_y;
  switch (classe_de(p.motif)) {
    case classe_forme::contour: {
      copier_contour(p, contour_x, contour_y);
      tables.formes.resize(1);
      forme& f = tables.formes[0];
      f.n_points = p.n_points;
      f.x = contour_x.data();
      f.y = contour_y.data();
      parametres_formes(p.motif, p.angle, f);
      break;
    }
    case classe_forme::ellipse:
      tables.ellipses.push_back(p.ellipse_motif);
      break;
    case classe_forme::profil:
      tables.shapers.push_back(p.shaper_motif);
      break;
    case classe_forme::aucune:
      break;
  }

  semer_generateur(p.graine, hote.horloge_secondes());
  liste_positions positions;
  tirer_positions(p.N, 0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, positions, p.nx,
                  p.ny);
  const int32_t n = static_cast<int32_t>(positions.size());
  const int32_t n_shapers = est_shaper(p.motif) ? n : 0;

  // The kept count is known: the outputs and the zone list must still fit.
  besoin_memoire besoin = besoin_sorties(nlhs, n, p.nx, p.ny);
  besoin.ajouter(longueur_liste_zones(tables), sizeof(double));
  if (!memoire_suffisante(besoin)) refuser(message_memoire);

  tirage* tirages = nullptr;
  double* Qr = nullptr;
  allocation_sorties(hote, nlhs, &tirages, n, &Qr, p.nx, p.ny, p.dx);
  tirer_multiplieurs(positions.data(), n, tirages, p.loi, p.motif, p.angle, p.code_noyau, 0, 0);
  calcul_Qr(p.dx, p.nx, p.ny, Qr, tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers, positions.data(), n, tirages);

  double* liste = nullptr;
  construire_liste_zones(tables, n_shapers, hote, 2, &liste);
  liberer_memoire_zones(tables, true);
  liste_positions().swap(positions);

  // Normalisation by the expected value r_min^L, node by node in storage order.
  const double q = std::pow(p.r_min, p.L);
  normaliser_champ(Qr, static_cast<std::size_t>(p.nx) * static_cast<std::size_t>(p.ny), q);
}

}  // namespace cascade::simuler_cascade
