#pragma once
// What the simulation entry hands to the pipeline once every input has been checked.
#include <cstdint>

#include "alea/graine.h"
#include "champ/formes.h"
#include "hote/interface.h"
#include "tirages/loi.h"
#include "tirages/motifs.h"

namespace cascade::simuler_cascade {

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
  // Outline of motifs 5 and 6: the caller's M × 2 matrix, never written.
  int32_t n_points = 0;
  const double* points = nullptr;
  ellipse ellipse_motif{};  // motif 7
  shaper shaper_motif;      // motif 8, samples in the caller's array
  choix_graine graine;      // the seed imposed by the environment, if any
};

inline constexpr const char* message_convergence = "La convergence n'est pas guarantie !";

// Checks the inputs in order and derives the simulation's values into p. Returns the
// first failed check's message, nullptr when every input is sound; p.avertir_convergence
// is set once the law has been checked, even when a later check fails. Allocates nothing.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* entrees,
                            parametres_simulation& p);

// The pipeline: draws the pulses, creates the outputs through the host and fills them.
void simuler(const parametres_simulation& p, int nlhs, hote::hote_appel& hote);

}  // namespace cascade::simuler_cascade
