#pragma once
// Pulse records: the working position with its node bounds, and the 48-byte draw
// record that is one column of the 6 × n draw matrix.
#include <cstdint>
#include <vector>

#include "parallele/memoire_travail.h"
#include "tirages/motifs.h"

namespace cascade {

struct position_tiree {
  double x;
  double y;
  double r;
  int32_t i_min;
  int32_t i_max;
  int32_t j_min;
  int32_t j_max;
};

// Positions collected by tirer_positions and zone_influence, in candidate order.
using liste_positions = std::vector<position_tiree, allocateur_sans_zero<position_tiree>>;

// One column of the draw matrix. Bytes 40..47 (the sixth double) hold the packed
// identifiers in the machine's byte order.
// motif is a motif_impulsion value (tirages/motifs.h).
struct tirage {
  double x;
  double y;
  double r;
  double W;
  double theta;
  uint8_t motif;
  uint8_t angle;
  int16_t code_noyau;
  int16_t indice_zone;
  int16_t indice_forme;
};
static_assert(sizeof(tirage) == 48, "a draw record is six doubles");

// Draw records lie back to back in a draw matrix's data.
inline tirage* tirages_de(double* donnees) { return reinterpret_cast<tirage*>(donnees); }
inline const tirage* tirages_de(const double* donnees) {
  return reinterpret_cast<const tirage*>(donnees);
}

}  // namespace cascade
