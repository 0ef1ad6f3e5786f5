#pragma once
// The in-memory zone record and the tables of an unpacked zone list, with the host-free
// operations on them: packing into a buffer and release. The host's side is zones.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "champ/formes.h"
#include "spline/spline.h"
#include "tirages/loi.h"
#include "tirages/motifs.h"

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

// Length in doubles of the list that packs these tables (ecriture.cpp).
std::size_t longueur_liste_zones(const tables_zones& tables);

// Packs the tables into liste (longueur_liste_zones doubles). Shape records are taken in
// table order by motif; indice_forme is not consulted (ecriture.cpp).
void ecrire_liste_zones(const tables_zones& tables, int32_t n_shapers, double* liste);

// Releases what the unpacking allocated (the outline table itself unless garder_formes)
// (tables_zones.cpp).
void liberer_memoire_zones(tables_zones& tables, bool garder_formes);

}  // namespace cascade
