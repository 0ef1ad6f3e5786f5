#pragma once
// The input reader shared by the analysis plug-ins: an observed field or stack of fields.
// (A motif's shape data is read by the motif unit, tirages/forme_motif.h.)
#include <cstddef>
#include <vector>

#include "hote/interface.h"

namespace cascade {

// A field (ny x nx) or a stack (ny x nx x M) of real doubles. A stack given as
// M x ny x nx is copied into copie in the ny x nx x M order, valeurs pointing there.
// ordre_douteux: a 3-D array read as ny x nx x M whose first dimension is smaller than
// the two others (likely a stack M x ny x nx).
struct champ_lu {
  const double* valeurs = nullptr;
  std::size_t ny = 0, nx = 0, n_realisations = 0;
  std::vector<double> copie;
  bool ordre_douteux = false;
};

// The axis of the realisations in a stack: 3 (ny x nx x M, the default) or 1 (M x ny x nx).
// A 2-D array is one field whatever the axis.
const char* lire_axe_pile(const hote::vue_entree& a, int& axe);

// The order H of a non-conservative field: [] for 0, else a scalar in ]-1, 1[.
const char* lire_H(const hote::vue_entree& a, double& H);

// The order H by which a field is differentiated into its flux: [] or 0 for none (the
// field is the flux), NaN to estimate it (estime), else a value in ]-1, 1[.
const char* lire_H_du_flux(const hote::vue_entree& a, double& H, bool& estime);

// Checks the field: real double, 2-D or 3-D, at least 2 x 2 nodes, every value NaN or
// finite and non-negative (signe: every value finite, of any sign, for a field to be
// fractionally differentiated); a stack along axe (3 or 1). nullptr when sound, else the
// message.
const char* lire_champ(const hote::vue_entree& champ, champ_lu& c, int axe = 3, bool signe = false);
inline constexpr const char* message_champ_signe =
    "Les valeurs du champ doivent etre finies (sans NaN) quand H n'est pas nul !";

// The warning of a stack whose order looks transposed, and its identifier.
inline constexpr const char* identifiant_ordre_pile = "cascade:ordre_pile";
inline constexpr const char* message_ordre_pile =
    "La premiere dimension du champ est plus petite que les deux autres : elle est lue comme "
    "une pile ny x nx x M (une pile M x ny x nx se donne avec axe = 1) !";

}  // namespace cascade
