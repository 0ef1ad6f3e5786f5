#pragma once
// Pulse records: the working position with its node bounds, and the 48-byte draw
// record that is one column of the 6 × n draw matrix.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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

// An allocator whose resize leaves new records unwritten, for lists that are then
// filled on threads: zeroing them first would cost one pass of the caller's thread.
template <class T>
struct allocateur_sans_zero : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = allocateur_sans_zero<U>;
  };
  allocateur_sans_zero() = default;
  template <class U>
  allocateur_sans_zero(const allocateur_sans_zero<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Arguments>
  void construct(U* p, Arguments&&... arguments) {
    ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
  }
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
