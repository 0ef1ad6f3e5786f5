#include "conversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallele/parallele.h"

namespace cascade::convertir_image {

namespace {

// Fewer values than this per thread are not worth a thread.
constexpr std::size_t valeurs_par_bloc = 1 << 15;

// The plain scan: seeded with the first element, each later one in storage order lowers
// the minimum when below it and raises the maximum when above it.
plage_champ mesurer_plage_simple(const double* champ, std::size_t n) {
  plage_champ p{champ[0], champ[0]};
  for (std::size_t k = 1; k < n; ++k) {
    const double v = champ[k];
    if (v < p.minimum) p.minimum = v;
    if (v > p.maximum) p.maximum = v;
  }
  return p;
}

// One block's range, seeded with its first element that is a number: the scan keeps
// the first element equal to the extreme, so the blocks combined in order with the
// same strict comparisons give the plain scan's elements.
struct plage_bloc {
  bool vide;
  plage_champ plage;
};

plage_bloc mesurer_bloc(const double* champ, std::size_t debut, std::size_t fin) {
  std::size_t k = debut;
  while (k < fin && std::isnan(champ[k])) ++k;
  if (k == fin) return {true, {0.0, 0.0}};
  return {false, mesurer_plage_simple(champ + k, fin - k)};
}

}  // namespace

plage_champ mesurer_plage(portee_appel& portee, const double* champ, std::size_t n) {
  // A first element that is not a number is never replaced.
  if (portee.simple() || std::isnan(champ[0]))
    return mesurer_plage_simple(champ, n);
  const decoupage d = decouper(portee, n - 1, valeurs_par_bloc);
  std::vector<plage_bloc> blocs(static_cast<std::size_t>(d.n_blocs));
  pour_chaque_tache(portee, d.n_blocs, [&](int32_t b) {
    const std::size_t debut = 1 + static_cast<std::size_t>(b) * d.taille;
    blocs[static_cast<std::size_t>(b)] = mesurer_bloc(champ, debut, std::min(n, debut + d.taille));
  });
  plage_champ p{champ[0], champ[0]};
  for (const plage_bloc& b : blocs) {
    if (b.vide) continue;
    if (b.plage.minimum < p.minimum) p.minimum = b.plage.minimum;
    if (b.plage.maximum > p.maximum) p.maximum = b.plage.maximum;
  }
  return p;
}

uint8_t octet_bas_hors_entier32(double v) {
  if (!std::isfinite(v)) return 0;
  double reste = std::fmod(std::trunc(v), 256.0);  // exact
  if (reste < 0.0) reste += 256.0;
  return static_cast<uint8_t>(reste);
}

etirement etirement_complet(plage_champ plage) {
  return {plage, 255 / (plage.maximum - plage.minimum), 0};
}

etirement etirement_borne(plage_champ plage, uint8_t bas, uint8_t haut) {
  const int32_t ecart = static_cast<int32_t>(haut) - static_cast<int32_t>(bas);
  return {plage, ecart / (plage.maximum - plage.minimum), bas};
}

void etirer(portee_appel& portee, const double* champ, std::size_t n, const etirement& e, uint8_t* image) {
  const double minimum = e.plage.minimum;
  const double echelle = e.echelle;
  const double bas = e.bas;
  auto etirer_bloc = [=](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut; k < fin; ++k) image[k] = octet_bas((champ[k] - minimum) * echelle + bas);
  };
  if (portee.simple()) etirer_bloc(0, n);
  else pour_chaque_bloc(portee, n, valeurs_par_bloc, etirer_bloc);
}

}  // namespace cascade::convertir_image
