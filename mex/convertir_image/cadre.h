#pragma once
// The grey range of an 8-bit image inside a zoom frame.
#include <cstddef>
#include <cstdint>

namespace cascade {

// A frame checked against its image: the element (premiere_ligne, premiere_colonne)
// exists, and so does every element the frame reads (none beyond the first when a
// count is 0 or less).
struct cadre_zoom {
  std::size_t premiere_colonne;
  std::size_t premiere_ligne;
  std::size_t colonnes;
  std::size_t lignes;
};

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
plage_octets mesurer_cadre(const uint8_t* image, std::size_t lignes_image, const cadre_zoom& cadre);

}  // namespace cascade
