#pragma once
// The input reader shared by the analysis plug-ins: an observed field or stack of fields.
// (A motif's shape data is read by the motif unit, tirages/forme_motif.h.)
#include <cstddef>

#include "hote/interface.h"

namespace cascade {

// A field (ny x nx) or a stack (ny x nx x M) of real doubles.
struct champ_lu {
  const double* valeurs = nullptr;
  std::size_t ny = 0, nx = 0, n_realisations = 0;
};

// Checks the field: real double, 2-D or 3-D, at least 2 x 2 nodes, every value NaN or
// finite and non-negative. nullptr when sound, else the message.
const char* lire_champ(const hote::vue_entree& champ, champ_lu& c);

}  // namespace cascade
