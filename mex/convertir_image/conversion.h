#pragma once
// Display conversion: a double field stretched onto 8-bit grey levels, and the grey
// range of an 8-bit image inside a zoom frame.
#include <cstddef>
#include <cstdint>

#include "hote/interface.h"
#include "parallele/parallele.h"

namespace cascade::convertir_image {

enum class mode_conversion {
  etirement_complet,  // (field) -> grey image
  etirement_borne,    // (field, lo, hi) -> grey image
  plage_cadre         // (any, grey image, frame) -> minimum, maximum
};

// A frame checked against its image: the element (premiere_ligne, premiere_colonne)
// exists, and so does every element the frame reads (none beyond the first when a
// count is 0 or less).
struct cadre_zoom {
  std::size_t premiere_colonne;
  std::size_t premiere_ligne;
  std::size_t colonnes;
  std::size_t lignes;
};

// What a checked call gives the work: the grey levels of a stretch (0 and 255 for the
// full stretch), the frame of a range.
struct demande_conversion {
  mode_conversion mode = mode_conversion::etirement_complet;
  uint8_t bas = 0;
  uint8_t haut = 255;
  cadre_zoom cadre{};
};

// Checks the call: the argument counts (any pair other than the three modes' is
// refused), then a stretch's non-empty real double field and its two grey levels (the
// low 8 bits of each first element, truncated), or a range's real uint8 image and its
// frame of four doubles naming only elements of it. nullptr when the call is sound,
// else the message that refuses it.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_conversion& demande);

// Stretch.

// Smallest and largest value of a field, scanned in storage order from its first
// element (comparisons with a non-number never move them).
struct plage_champ {
  double minimum;
  double maximum;
};

// n >= 1 values.
plage_champ mesurer_plage(portee_appel& portee, const double* champ, std::size_t n);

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
void etirer(portee_appel& portee, const double* champ, std::size_t n, const etirement& e, uint8_t* image);

// Range in a frame.

// Reads the frame values (first column, first row, columns, rows), each truncated
// toward zero; false when they name an element outside a lignes_image × colonnes_image
// image (or are not finite numbers).
bool lire_cadre(const double valeurs[4], std::size_t lignes_image, std::size_t colonnes_image,
                cadre_zoom* cadre);

struct plage_octets {
  uint8_t minimum;
  uint8_t maximum;
};

// Smallest and largest byte of the frame, seeded with its first element.
plage_octets mesurer_cadre(portee_appel& portee, const uint8_t* image, std::size_t lignes_image, const cadre_zoom& cadre);

}  // namespace cascade::convertir_image
