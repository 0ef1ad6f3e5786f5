#pragma once
// A simulation's validated request and what every call drawing from it prepares: the
// values the simulation entry derives from its inputs, the domain's one zone and the
// shape tables of the motif. Host-free, shared by the simulation and its windows.
#include <cstdint>
#include <vector>

#include "alea/graine.h"
#include "champ/formes.h"
#include "tirages/loi.h"
#include "zones/tables_zones.h"

namespace cascade {

struct parametres_simulation {
  double x_max = 0.0, y_max = 0.0, r_min = 0.0, dx = 0.0;
  int32_t nx = 0, ny = 0;
  double c = 0.0;          // 1/r_min² - 1, the span of 1/r² over the sizes
  cascade::loi loi;
  double L = 0.0;          // the field is divided by r_min^L
  bool avertir_convergence = false;  // the law's K < -1
  int32_t motif = 0, angle = 0, code_noyau = 0;
  int32_t N = 0;           // candidate count
  // Outline of motifs 5 and 6: the caller's M × 2 matrix, never written.
  int32_t n_points = 0;
  const double* points = nullptr;
  ellipse ellipse_motif{};  // motif 7
  shaper shaper_motif;      // motif 8, samples in the caller's array
  choix_graine graine;      // the seed imposed by the environment, if any
};

inline constexpr const char* message_convergence = "La convergence n'est pas guarantie !";

// The one zone and the shape tables of a simulation, with the storage of its own copy
// of the caller's outline (a spline outline closed, each coordinate on its own). The
// outline's derived tables are released with the record.
struct formes_simulation {
  tables_zones tables;
  std::vector<double> contour_x, contour_y;

  formes_simulation() = default;
  formes_simulation(const formes_simulation&) = delete;
  formes_simulation& operator=(const formes_simulation&) = delete;
  ~formes_simulation();
};

// Fills f for the request p: its zone covering the whole domain, and the outline
// (prepared for its motif and angle flag), ellipse or profile record of the motif.
void preparer_formes(const parametres_simulation& p, formes_simulation& f);

}  // namespace cascade
