#pragma once
// integrer_champ: the fractional integration of order H of a field.
#include <cstddef>

#include "analyse/integration.h"
#include "hote/interface.h"

namespace cascade::integrer_champ {

// What a checked call gives the work.
struct demande_champ {
  const double* valeurs = nullptr;
  std::size_t ny = 0, nx = 0, n_realisations = 1;
  demande_integration integration;
};

// Checks the call: counts, the field (ny x nx or a stack ny x nx x M of real doubles, at
// least 2 x 2 nodes, every value finite), H in ]-1, 1[, then the optional dx (> 0, finite; default 1) and periodique
// (0 or 1; default 0), [] giving each default, and the working memory. nullptr when the
// call is sound, else the message that refuses it.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_champ& demande);

inline constexpr const char* message_hors_des_reels =
    "Le champ integre depasse les reels representables !";

}  // namespace cascade::integrer_champ
