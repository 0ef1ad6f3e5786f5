#pragma once
// Stretching a double field onto 8-bit grey levels.
#include <cstddef>
#include <cstdint>

namespace cascade {

// Smallest and largest value of a field, scanned in storage order from its first
// element (comparisons with a non-number never move them).
struct plage_champ {
  double minimum;
  double maximum;
};

// n >= 1 values.
plage_champ mesurer_plage(const double* champ, std::size_t n);

// The low 8 bits of the integer toward which v truncates: 256 gives 0, 300 gives 44,
// -1 gives 255. A value that is not a finite number gives 0.
uint8_t octet_bas_hors_entier32(double v);
inline uint8_t octet_bas(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) {
    return static_cast<uint8_t>(static_cast<int32_t>(v));  // exact truncation, modular narrowing
  }
  return octet_bas_hors_entier32(v);
}

// The stretch of one call: g = (v - minimum)·echelle + bas for every element.
struct etirement {
  plage_champ plage;
  double echelle;
  int32_t bas;
};

// Full stretch onto 0..255.
etirement etirement_complet(plage_champ plage);
// Stretch onto [bas, haut], reversed when haut < bas.
etirement etirement_borne(plage_champ plage, uint8_t bas, uint8_t haut);

// Writes the grey level of each of the n values into image.
void etirer(const double* champ, std::size_t n, const etirement& e, uint8_t* image);

}  // namespace cascade
