#include "conversion.h"

#include <cmath>

namespace cascade {

namespace {

// Start and count of one axis, truncated; false when the start is not an element or a
// count is not a finite number. A count of 0 or less spans nothing.
bool lire_axe(double debut, double nombre, std::size_t taille, std::size_t* premier,
              double* compte) {
  debut = std::trunc(debut);
  nombre = std::trunc(nombre);
  const double limite = static_cast<double>(taille);
  if (!(debut >= 0.0 && debut < limite) || !std::isfinite(nombre)) return false;
  *premier = static_cast<std::size_t>(debut);
  *compte = nombre > 0.0 ? nombre : 0.0;
  return true;
}

bool dans_l_axe(std::size_t premier, double compte, std::size_t taille) {
  return static_cast<double>(premier) + compte <= static_cast<double>(taille);
}

}  // namespace

bool lire_cadre(const double valeurs[4], std::size_t lignes_image, std::size_t colonnes_image,
                cadre_zoom* cadre) {
  double colonnes = 0.0, lignes = 0.0;
  if (!lire_axe(valeurs[0], valeurs[2], colonnes_image, &cadre->premiere_colonne, &colonnes) ||
      !lire_axe(valeurs[1], valeurs[3], lignes_image, &cadre->premiere_ligne, &lignes))
    return false;
  // Only the first element is read when either count spans nothing.
  if (colonnes == 0.0 || lignes == 0.0) {
    cadre->colonnes = cadre->lignes = 0;
    return true;
  }
  if (!dans_l_axe(cadre->premiere_colonne, colonnes, colonnes_image) ||
      !dans_l_axe(cadre->premiere_ligne, lignes, lignes_image))
    return false;
  cadre->colonnes = static_cast<std::size_t>(colonnes);
  cadre->lignes = static_cast<std::size_t>(lignes);
  return true;
}

plage_octets mesurer_cadre(const uint8_t* image, std::size_t lignes_image, const cadre_zoom& cadre) {
  const uint8_t* coin = image + cadre.premiere_ligne + cadre.premiere_colonne * lignes_image;
  plage_octets p{coin[0], coin[0]};
  // Column by column (the storage order): the range does not depend on the order.
  for (std::size_t j = 0; j < cadre.colonnes; ++j) {
    const uint8_t* colonne = coin + j * lignes_image;
    for (std::size_t i = 0; i < cadre.lignes; ++i) {
      if (colonne[i] < p.minimum) p.minimum = colonne[i];
      if (colonne[i] > p.maximum) p.maximum = colonne[i];
    }
  }
  return p;
}

}  // namespace cascade
