// Reading a zone list: the header values the plug-ins need, and the unpacking into the
// zone table and the three shape tables.
#include <cstring>

#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

using namespace format_liste;

// Header values and zone blocks are read in place through lire, with no bounds test, so the list
// must already have passed verifier_liste_zones. lire_liste_zones sizes the four tables from the
// header, then walks the blocks in order. Outlines and profile samples stay in the list as
// pointers, while ellipse and law values are copied.
int32_t n_shapers_liste(const double* liste) {
  return lire<int32_t>(liste, octet_n_shapers);
}

int32_t points_zone_0(const double* liste) {
  // With no zone there is no first block, so liste + 1 may lie past the end.
  if (lire<uint8_t>(liste, octet_n_zones) == 0) return 0;
  return lire<uint16_t>(liste + 1, octet_n_points);
}

int32_t lire_liste_zones(double* liste, tables_zones& tables) {
  const int32_t n_zones = lire<uint8_t>(liste, octet_n_zones);
  tables.zones.assign(n_zones, zone{});
  tables.formes.assign(lire<uint8_t>(liste, octet_n_formes), forme{});
  tables.ellipses.assign(lire<uint8_t>(liste, octet_n_ellipses), ellipse{});
  tables.shapers.assign(lire<uint8_t>(liste, octet_n_profils), shaper{});

  // Gives each zone its rank among the zones of its shape class, which is the index of its record
  // in that class's table.
  compteurs_formes compteurs;
  double* bloc = liste + 1;
  for (int32_t i = 0; i < n_zones; ++i) {
    zone& z = tables.zones[i];
    z.indice_origine = i;
    const int32_t longueur = lire<int32_t>(bloc, octet_longueur);
    const int32_t n = lire<uint16_t>(bloc, octet_n_points);
    z.parent = lire<int8_t>(bloc, octet_parent);
    z.vide = lire<uint8_t>(bloc, octet_vide);
    z.n_points = n;
    z.x = bloc + 1;
    z.y = bloc + 1 + n;

    // For n = 3 and h = 0 the motif double is at index 7 of the block and the law at 8 to 11, so
    // longueur is 12.
    const double* mot_motif = bloc + 1 + 2 * n;
    z.motif = static_cast<motif_impulsion>(lire<uint8_t>(mot_motif, octet_motif));
    z.angle = lire<uint8_t>(mot_motif, octet_angle);
    z.code_noyau = static_cast<type_de_noyau>(lire<uint16_t>(mot_motif, octet_code));
    const int32_t h = lire<int32_t>(mot_motif, octet_n_donnees);
    double* donnees = bloc + 2 + 2 * n;

    z.indice_forme = prendre_indice_forme(compteurs, z.motif);
    switch (classe_de(z.motif)) {
      case classe_forme::contour: {
        forme& f = tables.formes[z.indice_forme];
        // h counts both coordinates: h = 10 gives 5 points, with y starting at donnees + 5.
        f.n_points = h / 2;
        f.x = donnees;
        f.y = donnees + f.n_points;
        parametres_formes(z.motif, z.angle, f);
        break;
      }
      case classe_forme::ellipse: {
        ellipse& e = tables.ellipses[z.indice_forme];
        e.demi_grand_axe = donnees[0];
        e.distance_foyer = donnees[1];
        e.angle_ellipse = donnees[2];
        break;
      }
      case classe_forme::profil: {
        shaper& s = tables.shapers[z.indice_forme];
        s.n_valeurs = h;
        s.valeurs = donnees;
        break;
      }
      case classe_forme::aucune:
        break;
    }

    const double* mots_loi = donnees + h;
    z.loi.type_loi = static_cast<type_de_loi>(static_cast<uint32_t>(mots_loi[0]));
    z.loi.a = mots_loi[1];
    z.loi.b = mots_loi[2];
    z.loi.densite = mots_loi[3];

    bloc += longueur;
  }
  return n_zones;
}

}  // namespace cascade
