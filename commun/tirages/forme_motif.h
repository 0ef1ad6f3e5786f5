#pragma once
// The motif unit's reader and record: the motif and angle inputs, and a motif's shape
// data (an outline, an ellipse or a profile) read once with its checks and messages, for
// every plug-in that takes them (the simulation and its windows, the theory, the fit).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "champ/formes.h"
#include "hote/interface.h"
#include "tirages/motifs.h"

namespace cascade {

// A motif's shape data, copied from the caller's array: the one record of a shape that
// the simulation's request, the theory and the fit keep.
struct donnees_forme {
  std::vector<double> x, y;    // outline of motifs 5 and 6, the spline closed
  ellipse ellipse_motif{};     // motif 7
  std::vector<double> profil;  // motif 8, from the centre to the edge
};

// A pulse shape: its motif, angle flag and shape data.
struct forme_motif : donnees_forme {
  motif_impulsion motif = motif_impulsion::disque;
  int32_t angle = 0;
};

// The motif (1..8) and the angle flag (0 or 1) inputs, in this order.
const char* lire_motif_et_angle(const hote::vue_entree& motif, const hote::vue_entree& angle,
                                motif_impulsion& m, int32_t& a);

// The shape data of a motif with shape data, with its checks in order: for an outline an
// M x 2 matrix of enough finite points (closed here when a spline), for an ellipse three
// finite values, for a profile a vector of at least two finite samples. Nothing is read
// for motifs 1 to 4. nullptr when sound, else the message.
const char* lire_donnees_forme(const hote::vue_entree& forme, motif_impulsion motif,
                               donnees_forme& d);

// A closed spline's last point is its first: set where it differs (the sign of a zero
// is kept).
void fermer_spline(std::vector<double>& x, std::vector<double>& y);

// The profile record of the kernels over the samples of d (never copied).
shaper shaper_de(const donnees_forme& d);

}  // namespace cascade
