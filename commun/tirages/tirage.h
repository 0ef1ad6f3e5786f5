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
// motif is a motif_impulsion value and code_noyau a type_de_noyau value, stored in the
// matrix's bytes (read them through motif_de and noyau_de).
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

inline motif_impulsion motif_de(const tirage& t) { return static_cast<motif_impulsion>(t.motif); }
inline type_de_noyau noyau_de(const tirage& t) { return static_cast<type_de_noyau>(t.code_noyau); }

// Draw records lie back to back in a draw matrix's data.
inline tirage* tirages_de(double* donnees) { return reinterpret_cast<tirage*>(donnees); }
inline const tirage* tirages_de(const double* donnees) {
  return reinterpret_cast<const tirage*>(donnees);
}

}  // namespace cascade
