// Cut mode: the draws inside the outline, the outline becoming the base zone's boundary.
#include <algorithm>

#include "composition.h"
#include "hote/frontiere.h"

namespace cascade::composer_zones {

void decouper(const demande_composition& d, hote::hote_appel& hote) {
  const int32_t n_points = static_cast<int32_t>(d.n_points_contour);
  std::vector<double> contour(d.contour, d.contour + 2 * d.n_points_contour);
  double* x = contour.data();
  double* y = contour.data() + n_points;
  const contour_decoupe decoupe = preparer_contour(n_points, x, y);

  std::vector<double> liste(d.premiere.liste, d.premiere.liste + d.premiere.longueur_liste);
  tables_zones tables;
  lire_liste_zones(liste.data(), tables);
  const tirages_gardes gardes = trier_tirages(d.premiere, tables, decoupe, true);

  // Nothing kept leaves no zone to carry the outline: the result is an empty simulation.
  if (!tables.zones.empty()) {
    zone& base = tables.zones[0];
    base.n_points = n_points;
    base.x = x;
    base.y = y;
    for (std::size_t i = 1; i < tables.zones.size(); ++i)
      if (tables.zones[i].parent == -1) tables.zones[i].parent = 0;
  }
  if (const char* message = verifier_limites(tables)) refuser(message);

  std::copy(gardes.tirages.begin(), gardes.tirages.end(),
            tirages_de(hote.creer_doubles(0, 6, gardes.tirages.size())));
  double* liste_sortie = nullptr;
  construire_liste_zones(tables, gardes.n_shapers, hote, 1, &liste_sortie);
  liberer_memoire_zones(tables, false);
}

}  // namespace cascade::composer_zones
