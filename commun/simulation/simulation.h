#pragma once
// A simulation's validated request and what every call drawing from it prepares: the
// checks of the simulation's inputs with the values derived from them, the domain's one
// zone and the shape tables of the motif. Host-neutral, shared by the simulation and its
// windows.
#include <cstdint>
#include <vector>

#include "alea/graine.h"
#include "champ/formes.h"
#include "hote/interface.h"
#include "hote/memoire.h"
#include "parallele/parallele.h"
#include "tirages/loi.h"
#include "tirages/forme_motif.h"
#include "tirages/motifs.h"
#include "zones/tables_zones.h"

namespace cascade {

struct parametres_simulation {
  double x_max = 0.0, y_max = 0.0, r_min = 0.0, dx = 0.0;
  int32_t nx = 0, ny = 0;
  double c = 0.0;          // 1/r_min² - 1, the span of 1/r² over the sizes
  cascade::loi loi;
  double L = 0.0;          // the field is divided by r_min^L
  bool avertir_convergence = false;  // the law's K < -1
  motif_impulsion motif{};
  int32_t angle = 0;
  type_de_noyau code_noyau{};
  int32_t N = 0;           // candidate count
  donnees_forme forme;     // the motif's shape data, as read (forme_motif.h)
  choix_graine graine;      // the seed imposed by the environment, if any
};

inline constexpr const char* message_convergence = "La convergence n'est pas guarantie !";

// What the grid of a request may hold: one call's field (its node and candidate counts
// within 32 bits), a window of it (its candidates within 32 bits, each side too), or a
// field made tile by tile (each side within 32 bits).
enum class portee_simulation { appel, fenetre, par_tuiles };

// The checks of the simulation's eight or nine inputs alone (nrhs of them; their count is
// the caller's), in order, with the derived values and the grid's and candidates' limits
// (validation.cpp). message_sans_forme refuses a motif with shape data given no shape
// input. p.avertir_convergence is set once the law has been checked. Under par_tuiles,
// p.N is left 0 (candidats_geant counts them).
const char* valider_entrees_simulation(int nrhs, const hote::vue_entree* entrees,
                                       parametres_simulation& p, const char* message_sans_forme,
                                       portee_simulation portee = portee_simulation::appel);

// What a call needs before any pulse is drawn: outputs of an nx × ny field with no draw
// yet, and the copy of p's outline with its tables (at most ten doubles per point). The
// draws are counted once the kept count is known.
besoin_memoire besoin_avant_tirage(int nlhs, int32_t nx, int32_t ny,
                                   const parametres_simulation& p);

// The one zone and the shape tables of a simulation, with the storage of its own copy
// of the request's outline, which the kernels' tables prepare in place (a horizontal
// edge's start is lowered), so the request stays untouched and shareable. The outline's
// derived tables are released with the record.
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

// One field of the request p (ny × nx, column-major, normalised by r_min^L) drawn from
// alea as seeded by the caller: the first output of simuler_cascade for the same seed,
// without its draws or zone list (champ_simule.cpp).
void simuler_champ(portee_appel& portee, generateur& alea, const parametres_simulation& p, std::vector<double>& Qr);

}  // namespace cascade
