#include "conversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallele/parallele.h"

namespace cascade::convertir_image {

namespace {

// Fewer bytes than this per thread are not worth a thread.
constexpr std::size_t octets_par_bloc = 1 << 16;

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

plage_octets mesurer_cadre(portee_appel& portee, const uint8_t* image, std::size_t lignes_image, const cadre_zoom& cadre) {
  const uint8_t* coin = image + cadre.premiere_ligne + cadre.premiere_colonne * lignes_image;
  // Columns j0..j1 - 1 of the frame, seeded with its first element: the range of bytes
  // does not depend on the order, so blocks of columns combine freely.
  auto mesurer_colonnes = [=](std::size_t j0, std::size_t j1) {
    plage_octets p{coin[0], coin[0]};
    for (std::size_t j = j0; j < j1; ++j) {
      const uint8_t* colonne = coin + j * lignes_image;
      for (std::size_t i = 0; i < cadre.lignes; ++i) {
        if (colonne[i] < p.minimum) p.minimum = colonne[i];
        if (colonne[i] > p.maximum) p.maximum = colonne[i];
      }
    }
    return p;
  };
  if (portee.simple() || cadre.lignes == 0)
    return mesurer_colonnes(0, cadre.colonnes);
  const decoupage d = decouper(portee, cadre.colonnes, (octets_par_bloc + cadre.lignes - 1) / cadre.lignes);
  std::vector<plage_octets> blocs(static_cast<std::size_t>(d.n_blocs), plage_octets{coin[0], coin[0]});
  pour_chaque_tache(portee, d.n_blocs, [&](int32_t b) {
    const std::size_t j0 = static_cast<std::size_t>(b) * d.taille;
    blocs[static_cast<std::size_t>(b)] = mesurer_colonnes(j0, std::min(cadre.colonnes, j0 + d.taille));
  });
  plage_octets p{coin[0], coin[0]};
  for (const plage_octets& b : blocs) {
    p.minimum = std::min(p.minimum, b.minimum);
    p.maximum = std::max(p.maximum, b.maximum);
  }
  return p;
}

}  // namespace cascade::convertir_image
