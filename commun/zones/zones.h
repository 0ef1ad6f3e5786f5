#pragma once
// The zone list: a simulation's regions packed into a 1 × L double array, unpacked into
// a zone table and three shape tables.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "champ/formes.h"
#include "hote/interface.h"
#include "spline/spline.h"
#include "tirages/loi.h"
#include "tirages/tirage.h"

namespace cascade {

struct zone {
  int32_t indice_origine = 0;       // index of the zone in the list it was read from
  int32_t n_tirages = 0;            // working counter of kept draws (zoom, composition)
  int32_t n_points = 0;             // outline points; 0 for a zone without outline
  double* x = nullptr;              // outline, pointing into the list being worked on
  double* y = nullptr;
  std::vector<coeffs_segment> coeffs_x, coeffs_y;  // made by the zoom framing
  double x_min = 0.0, x_max = 0.0, y_min = 0.0, y_max = 0.0;
  motif_impulsion motif{};
  int32_t angle = 0;
  type_de_noyau code_noyau{};
  int32_t indice_forme = 0;         // index in the table of the zone's shape kind
  cascade::loi loi;
  int8_t parent = -1;
  uint8_t vide = 0;
};

// An unpacked list. Outline points and profile samples point into the list's storage,
// which must outlive the tables.
struct tables_zones {
  std::vector<zone> zones;
  std::vector<forme> formes;
  std::vector<ellipse> ellipses;
  std::vector<shaper> shapers;
};

// Reading a packed list (lecture.cpp).

// The n_shapers of a packed list's header.
int32_t n_shapers_liste(const double* liste);

// The outline point count of zone 0 of a sound packed list; 0 when it has no zone.
int32_t points_zone_0(const double* liste);

// Unpacks a list (trusted: verify it first) and prepares its outline records as the
// simulation prepares its own. Returns n_zones.
int32_t lire_liste_zones(double* liste, tables_zones& tables);

// Packing (ecriture.cpp).

// Length in doubles of the list that packs these tables.
std::size_t longueur_liste_zones(const tables_zones& tables);

// Packs the tables into liste (longueur_liste_zones doubles). Shape records are taken in
// table order by motif; indice_forme is not consulted.
void ecrire_liste_zones(const tables_zones& tables, int32_t n_shapers, double* liste);

// Creates the 1 × L output array of result slot position and packs the tables into it.
void construire_liste_zones(const tables_zones& tables, int32_t n_shapers, hote::hote_appel& hote,
                            int position, double** liste);

// The tables themselves (tables_zones.cpp).

// Releases what the unpacking allocated (the outline table itself unless garder_formes).
void liberer_memoire_zones(tables_zones& tables, bool garder_formes);

// Whether the tables fit the widths of the format (zones, records, points, parents).
const char* verifier_limites(const tables_zones& tables);

// Whether a zone after zone i names it as parent.
bool a_un_enfant(const std::vector<zone>& zones, std::size_t i);

// Once zone 0 has been removed, the zone in its place becomes the base zone, which
// covers the whole domain: it leaves its outline (and coefficients) behind.
void faire_zone_de_base(std::vector<zone>& zones);

// Zone removal (suppression.cpp) and zoom framing (cadre.cpp).

// Removes zone k, its descendants too when recursif, and renumbers the zones, the shape
// tables and the first n_tirages draw records.
void supprimer_zone(tables_zones& tables, int32_t k, tirage* tirages, int32_t n_tirages,
                    bool recursif);

// Moves the zones into the frame of a zoom: translated outlines, spline coefficients,
// boxes clipped to [0, largeur] × [0, hauteur]; zones missing the frame are removed with
// their descendants.
void cadre_zones(tables_zones& tables, double x_cadre, double y_cadre, double largeur,
                 double hauteur, tirage* tirages, int32_t n_tirages);

// Checks of a list and its draws as a caller hands them back (verification_liste.cpp,
// verification_tirages.cpp, simulation_lue.cpp).

// Checks a list against its own header counts, block lengths and the values a
// simulation, zoom or composition could have written. nullptr when sound, else the message.
const char* verifier_liste_zones(const double* liste, std::size_t longueur);

// Checks n draw records against a sound list: zone and shape indices that exist, kinds
// that match their zone, finite centres and sizes, shaper draws first (n_shapers).
const char* verifier_tirages(const tirage* tirages, std::size_t n, const double* liste);

// A simulation as the caller hands it back: its draw matrix and its zone list, both
// the caller's arrays.
struct simulation_lue {
  const tirage* tirages = nullptr;
  std::size_t n_tirages = 0;  // at most INT32_MAX
  const double* liste = nullptr;
  std::size_t longueur_liste = 0;
};

// Reads a (draw matrix, zone list) pair: a real double matrix of 6 rows and at most
// INT32_MAX columns, a real double row holding a sound list (verifier_liste_zones), draws
// that match it (verifier_tirages). nullptr when sound, else the first failure's message.
const char* lire_simulation(const hote::vue_entree& tirages, const hote::vue_entree& liste,
                            simulation_lue& s);

}  // namespace cascade
