// Packing of the zone and shape tables into a zone list, and into a new output array.
#include <cstring>

#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

using namespace format_liste;

namespace {

// The shape data of one zone: the next record of its kind, taken in table order.
struct donnees_forme {
  // The defaults describe a zone without shape data, which takes no doubles in the list.
  int32_t n_donnees = 0;
  const double* premiere = nullptr;  // outline: first coordinates; profile: samples
  const double* seconde = nullptr;   // outline: second coordinates
  int32_t n_par_partie = 0;          // doubles in each part
  double mots_ellipse[valeurs_ellipse] = {0.0, 0.0, 0.0};
  bool est_ellipse = false;
};

// The record of a class at index k, or nullptr past the table's end.
template <class Enregistrement>
const Enregistrement* enregistrement(const std::vector<Enregistrement>& table, int32_t k) {
  // A negative k becomes a huge unsigned value and so also gives nullptr.
  return static_cast<std::size_t>(k) < table.size() ? &table[static_cast<std::size_t>(k)]
                                                    : nullptr;
}

// The index comes from the counters in c, so zones must be passed in table order with one set of
// counters per pass. A class without data, or an index past its table, leaves zero doubles.
// Outline and profile pointers borrow the tables' arrays, which must outlive the result.
donnees_forme donnees_de(const tables_zones& tables, const zone& z, compteurs_formes& c) {
  donnees_forme d;
  const int32_t k = prendre_indice_forme(c, z.motif);
  switch (classe_de(z.motif)) {
    case classe_forme::contour:
      if (const forme* f = enregistrement(tables.formes, k)) {
        d.n_donnees = 2 * f->n_points;
        d.premiere = f->x;
        d.seconde = f->y;
        d.n_par_partie = f->n_points;
      }
      break;
    case classe_forme::ellipse:
      if (const ellipse* e = enregistrement(tables.ellipses, k)) {
        d.n_donnees = valeurs_ellipse;
        // The three values live inside d itself, so they are flagged rather than pointed to: a
        // pointer to them could dangle once d is returned by value.
        d.est_ellipse = true;
        d.mots_ellipse[0] = e->demi_grand_axe;
        d.mots_ellipse[1] = e->distance_foyer;
        d.mots_ellipse[2] = e->angle_ellipse;
      }
      break;
    case classe_forme::profil:
      if (const shaper* s = enregistrement(tables.shapers, k)) {
        d.n_donnees = s->n_valeurs;
        d.premiere = s->valeurs;
        d.n_par_partie = s->n_valeurs;
      }
      break;
    case classe_forme::aucune:
      break;
  }
  return d;
}

// The test keeps null sources with a zero count away from memcpy, and a negative n from turning
// into a huge size.
void copier(double* destination, const double* source, int32_t n) {
  if (n > 0) std::memcpy(destination, source, sizeof(double) * static_cast<std::size_t>(n));
}

}  // namespace

std::size_t longueur_liste_zones(const tables_zones& tables) {
  // The 1 is the list's header double. Fresh counters here and in ecrire_liste_zones make both
  // passes pick the same records, so the length matches what is written.
  std::size_t longueur = 1;
  compteurs_formes compteurs;
  for (const zone& z : tables.zones) {
    const donnees_forme d = donnees_de(tables, z, compteurs);
    longueur += static_cast<std::size_t>(doubles_fixes_bloc) + 2 * static_cast<std::size_t>(z.n_points) +
                static_cast<std::size_t>(d.n_donnees);
  }
  return longueur;
}

// liste must have room for longueur_liste_zones(tables) doubles; nothing here checks it.
void ecrire_liste_zones(const tables_zones& tables, int32_t n_shapers, double* liste) {
  ecrire<uint8_t>(liste, octet_n_zones, static_cast<uint8_t>(tables.zones.size()));
  ecrire<uint8_t>(liste, octet_n_formes, static_cast<uint8_t>(tables.formes.size()));
  ecrire<uint8_t>(liste, octet_n_ellipses, static_cast<uint8_t>(tables.ellipses.size()));
  ecrire<uint8_t>(liste, octet_n_profils, static_cast<uint8_t>(tables.shapers.size()));
  ecrire<int32_t>(liste, octet_n_shapers, n_shapers);

  compteurs_formes compteurs;
  double* bloc = liste + 1;
  for (const zone& z : tables.zones) {
    const int32_t n = z.n_points;
    // The length is still partial here: the shape data is added once it is known, and only then is
    // the total stored in the block's header.
    int32_t longueur = 2 * n + static_cast<int32_t>(doubles_fixes_bloc);
    ecrire<uint16_t>(bloc, octet_n_points, static_cast<uint16_t>(n));
    ecrire<int8_t>(bloc, octet_parent, z.parent);
    ecrire<uint8_t>(bloc, octet_vide, z.vide);
    copier(bloc + 1, z.x, n);
    copier(bloc + 1 + n, z.y, n);

    // With n = 4, x fills bloc + 1 to bloc + 4, y fills bloc + 5 to bloc + 8, and this word is
    // bloc + 9.
    double* mot_motif = bloc + 1 + 2 * n;
    ecrire<uint8_t>(mot_motif, octet_motif, static_cast<uint8_t>(z.motif));
    ecrire<uint8_t>(mot_motif, octet_angle, static_cast<uint8_t>(z.angle));
    ecrire<uint16_t>(mot_motif, octet_code, static_cast<uint16_t>(z.code_noyau));

    const donnees_forme d = donnees_de(tables, z, compteurs);
    ecrire<int32_t>(mot_motif, octet_n_donnees, d.n_donnees);
    double* donnees = mot_motif + 1;
    if (d.est_ellipse) {
      copier(donnees, d.mots_ellipse, valeurs_ellipse);
    } else {
      copier(donnees, d.premiere, d.n_par_partie);
      // Only an outline has a second part, placed right after the first; a profile leaves seconde
      // null.
      if (d.seconde != nullptr) copier(donnees + d.n_par_partie, d.seconde, d.n_par_partie);
    }
    longueur += d.n_donnees;
    ecrire<int32_t>(bloc, octet_longueur, longueur);

    // The law follows the shape data, so its place varies with the zone. With n = 4 and a
    // five-point shape outline, donnees is bloc + 10, its 10 doubles end at bloc + 19, and the law
    // takes bloc + 20 to bloc + 23.
    double* mots_loi = donnees + d.n_donnees;
    mots_loi[0] = static_cast<double>(z.loi.type_loi);
    mots_loi[1] = z.loi.a;
    mots_loi[2] = z.loi.b;
    mots_loi[3] = z.loi.densite;

    // The step must equal the doubles laid out above, or the next block would overlap this one or
    // leave a gap.
    bloc += longueur;
  }
}

// The zone list as a new 1 × L output array.
void construire_liste_zones(const tables_zones& tables, int32_t n_shapers, hote::hote_appel& hote,
                            int position, double** liste) {
  *liste = hote.creer_doubles(position, 1, longueur_liste_zones(tables));
  // The tables must be the ones just measured, since the array was sized from them.
  ecrire_liste_zones(tables, n_shapers, *liste);
}

}  // namespace cascade
