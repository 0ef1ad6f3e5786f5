#pragma once
// Input readers shared by the analysis plug-ins: an observed field or stack of fields,
// and a motif's shape data as the simulation reads its ninth input.
#include <cstddef>

#include "analyse/theorie.h"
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

// The shape data of f.motif (outline points, ellipse values or profile samples; nothing
// for motifs 1 to 4), with the simulation's checks and messages. A closed spline's last
// point is set to its first, as the simulation closes its copy.
const char* lire_forme_motif(const hote::vue_entree& a, motif_theorie& f);

}  // namespace cascade
