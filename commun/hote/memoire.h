#pragma once
// Whether the memory a call needs can still be had, asked before the host creates any
// output: a request that cannot fit ends with a message instead of letting the system
// kill the host process once the pages are touched.
#include <cstdint>

namespace cascade {

// Byte counts that saturate at UINT64_MAX instead of wrapping.
struct besoin_memoire {
  std::uint64_t octets = 0;

  besoin_memoire& ajouter(std::uint64_t n);
  // n elements of taille bytes each.
  besoin_memoire& ajouter(std::uint64_t n, std::uint64_t taille);
  // An m × n matrix of taille-byte elements.
  besoin_memoire& ajouter(std::uint64_t m, std::uint64_t n, std::uint64_t taille);
};

// What the process may still obtain: the smaller of its address-space limit less the
// address space it already uses, and the system's available memory. UINT64_MAX when
// neither can be read (nothing is then refused).
std::uint64_t memoire_disponible();

bool memoire_suffisante(std::uint64_t octets);
inline bool memoire_suffisante(const besoin_memoire& besoin) {
  return memoire_suffisante(besoin.octets);
}

}  // namespace cascade
