// New pulses of the zoom, drawn zone by zone with each zone's density.
#include <cmath>

#include "hote/frontiere.h"
#include "parallele/parallele.h"
#include "tirages/loi.h"
#include "tirages/positions.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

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

// Whether a position of an earlier zone stays outside the later zone z.
bool hors_de_la_zone(const zone& z, double m, double x, double y) {
  return x < z.x_min - m || x > z.x_max + m || y < z.y_min - m || y > z.y_max + m ||
         !dans_contour(z, x, y);
}

// Whether the later zone j takes its pulses out of zone i's.
bool retire_de(const zone& plus_tard, int32_t i) {
  return plus_tard.parent == -1 || plus_tard.parent == i;
}

// The plain form: the whole draw of zone i, then one pass over its list per test.
void tirer_zone_simple(portee_appel& portee, generateur& alea, const demande_zoom& d, const std::vector<zone>& zones,
                       std::vector<positions_zone>& listes, int32_t i, int32_t n) {
  const int32_t n_zones = static_cast<int32_t>(zones.size());
  const double m = d.r_min_prec * 0.5;
  const zone& z = zones[i];
  liste_positions& liste = listes[i].liste;
  if (z.vide == 0)
    tirer_positions(portee, alea, n, z.x_min, z.x_max, z.y_min, z.y_max, d.c, d.r_min, d.r_min_prec, d.dx,
                    liste, d.nx, d.ny);

  if (i > 0) {
    garder_positions(portee, liste, [&](const position_tiree& p) { return dans_contour(z, p.x, p.y); });
    if (z.parent != -1) dans_masque(portee, zones, d.r_min_prec, z.parent, liste);
  }

  for (int32_t j = i + 1; j < n_zones; ++j) {
    const zone& plus_tard = zones[j];
    if (!retire_de(plus_tard, i)) continue;
    garder_positions(portee, liste, [&](const position_tiree& p) {
      return hors_de_la_zone(plus_tard, m, p.x, p.y);
    });
  }
}

// The threaded form: every test of zone i on each candidate as it is drawn, the kept
// ones marked. The tests only read the zones, so their order does not change which
// positions stay.
void tirer_zone_par_blocs(portee_appel& portee, generateur& alea, const demande_zoom& d, const std::vector<zone>& zones,
                          std::vector<positions_zone>& listes, int32_t i, int32_t n) {
  const zone& z = zones[i];
  if (z.vide != 0) return;
  const int32_t n_zones = static_cast<int32_t>(zones.size());
  const double m = d.r_min_prec * 0.5;
  std::vector<const zone*> ancetres, suivantes;
  if (i > 0)
    for (int32_t a = z.parent; a != -1; a = zones[a].parent) ancetres.push_back(&zones[a]);
  for (int32_t j = i + 1; j < n_zones; ++j)
    if (retire_de(zones[j], i)) suivantes.push_back(&zones[j]);

  const auto garder = [&](const position_tiree& p) {
    if (i > 0 && !dans_contour(z, p.x, p.y)) return false;
    for (const zone* a : ancetres)
      if (!dans_zone_elargie(*a, m, p.x, p.y)) return false;
    for (const zone* s : suivantes)
      if (!hors_de_la_zone(*s, m, p.x, p.y)) return false;
    return true;
  };
  const critere_position critere(garder);
  marquer_positions(portee, alea, n,
                    preparer_nuage(z.x_min, z.x_max, z.y_min, z.y_max, d.c, d.r_min,
                                   d.r_min_prec, d.dx, d.nx, d.ny),
                    &critere, listes[i].marquees);
  listes[i].marquee = true;
}

}  // namespace

void tirer_nouvelles_positions(portee_appel& portee, generateur& alea, const demande_zoom& d, const std::vector<zone>& zones,
                               std::vector<positions_zone>& listes) {
  const int32_t n_zones = static_cast<int32_t>(zones.size());
  const bool simple = portee.simple();
  for (int32_t i = 0; i < n_zones; ++i) {
    const int32_t n = nombre_candidats(d, zones[i], i == 0);
    if (simple)
      tirer_zone_simple(portee, alea, d, zones, listes, i, n);
    else
      tirer_zone_par_blocs(portee, alea, d, zones, listes, i, n);
  }
}

}  // namespace cascade::zoomer_cascade
