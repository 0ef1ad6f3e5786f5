#pragma once
// Byte layout of the zone list, shared by the reader, the packer and the checks.
//
// Header (double 0): bytes 0..3 the counts n_zones, n_formes, n_ellipses, n_profils
// (uint8), bytes 4..7 n_shapers (int32). A zone block of n outline points and h shape
// doubles, counted in doubles from its start:
//   0          longueur (int32, bytes 0..3), n (uint16, 4..5), parent (int8, 6), vide (7)
//   1..n       outline first coordinates, then n+1..2n the second coordinates
//   2n+1       motif (uint8, byte 0), angle (uint8, 1), code_noyau (uint16, 2..3),
//              h (int32, 4..7)
//   2n+2 ..    the h shape doubles
//   2n+2+h     type_loi as a double, then the three law doubles a, b, densite
// so longueur = 6 + 2n + h. Every value is in the machine's byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cascade::format_liste {

// Byte offsets within the header double.
inline constexpr std::size_t octet_n_zones = 0;
inline constexpr std::size_t octet_n_formes = 1;
inline constexpr std::size_t octet_n_ellipses = 2;
inline constexpr std::size_t octet_n_profils = 3;
inline constexpr std::size_t octet_n_shapers = 4;

// Byte offsets within a block's first double.
inline constexpr std::size_t octet_longueur = 0;
inline constexpr std::size_t octet_n_points = 4;
inline constexpr std::size_t octet_parent = 6;
inline constexpr std::size_t octet_vide = 7;

// Byte offsets within the motif double (2n+1).
inline constexpr std::size_t octet_motif = 0;
inline constexpr std::size_t octet_angle = 1;
inline constexpr std::size_t octet_code = 2;
inline constexpr std::size_t octet_n_donnees = 4;

// Doubles of a block besides its points and shape data: first double, motif double,
// type_loi and the three law doubles.
inline constexpr int64_t doubles_fixes_bloc = 6;

template <class T>
T lire(const double* mot, std::size_t octet) {
  T valeur;
  std::memcpy(&valeur, reinterpret_cast<const unsigned char*>(mot) + octet, sizeof(T));
  return valeur;
}

template <class T>
void ecrire(double* mot, std::size_t octet, T valeur) {
  std::memcpy(reinterpret_cast<unsigned char*>(mot) + octet, &valeur, sizeof(T));
}

}  // namespace cascade::format_liste
