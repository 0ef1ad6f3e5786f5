// Field accumulation: shapers summed in logarithms, one exponentiation, then products.
#include <cmath>
#include <cstddef>

#include "champ/champ.h"
#include "champ/grille.h"
#include "parallele/parallele.h"

namespace cascade {

// A zero W would give minus infinity; taking 1e-12 instead keeps the logarithm finite, about
// -27.6, so the later exponential yields a tiny factor and not an exact zero.
double log_multiplieur(double W) { return std::log(W == 0.0 ? 1e-12 : W); }

namespace {

// One pulse after another over the whole grid, through the kernel table given.
void accumuler_en_sequence(jeu_instructions jeu, const noyau* table, double dx, int32_t i0, int32_t j0, int32_t nx,
                           int32_t ny, double* Qr, forme* formes, const ellipse* ellipses,
                           const shaper* shapers, int32_t n_shapers,
                           const position_tiree* positions, int32_t n, const tirage* tirages) {
  const contexte_champ ctx{dx, ny, Qr, formes, ellipses, shapers, i0, j0, jeu};

  // Both sides are widened before the product, so a grid of more than 2^31 nodes does not overflow
  // int32_t; an empty or negative side gives 0 instead of wrapping to a huge count.
  const std::size_t n_noeuds =
      nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  int32_t premier_multiplicatif = 0;
  if (n_shapers <= 0) {
    // With no shaper the field starts at 1, the neutral factor, and every draw from index 0 on is
    // applied below.
    for (std::size_t k = 0; k < n_noeuds; ++k) Qr[k] = 1.0;
  } else {
    for (std::size_t k = 0; k < n_noeuds; ++k) Qr[k] = 0.0;
    // This loop is bounded by n_shapers alone, so positions and tirages must hold at least that
    // many entries, the shaper draws first.
    for (int32_t k = 0; k < n_shapers; ++k)
      table[tirages[k].code_noyau](ctx, positions[k], tirages[k]);
    // This must come between the two groups of draws: sums become factors here, so terms log 2 and
    // log 3 give 6, and a node no shaper reached gets exp(0) = 1.
    for (std::size_t k = 0; k < n_noeuds; ++k) Qr[k] = std::exp(Qr[k]);
    premier_multiplicatif = n_shapers;
  }
  // Index order matters to the last bit, since rounded products depend on their order; the tiled
  // path keeps the same one.
  for (int32_t k = premier_multiplicatif; k < n; ++k)
    table[tirages[k].code_noyau](ctx, positions[k], tirages[k]);
}

}  // namespace

void calcul_Qr_simple(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
                      const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
                      const position_tiree* positions, int32_t n, const tirage* tirages) {
  accumuler_en_sequence(portee.jeu(), noyaux_simples, dx, 0, 0, nx, ny, Qr, formes, ellipses, shapers,
                        n_shapers, positions, n, tirages);
}

void calcul_Qr(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
               const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
               const position_tiree* positions, int32_t n, const tirage* tirages) {
  calcul_Qr_bloc(portee, dx, 0, 0, nx, ny, Qr, formes, ellipses, shapers, n_shapers, positions, n,
                 tirages);
}

void calcul_Qr_bloc(portee_appel& portee, double dx, int32_t i0, int32_t j0, int32_t nx, int32_t ny, double* Qr,
                    forme* formes, const ellipse* ellipses, const shaper* shapers,
                    int32_t n_shapers, const position_tiree* positions, int32_t n,
                    const tirage* tirages) {
  const reglage_fils& reglage = portee.fils();
  // The plain path is tested first, so it wins whatever the thread count.
  if (reglage.chemin == chemin_calcul::simple) {
    accumuler_en_sequence(portee.jeu(), noyaux_simples, dx, i0, j0, nx, ny, Qr, formes, ellipses, shapers,
                          n_shapers, positions, n, tirages);
  } else if (reglage.n_fils <= 1) {
    accumuler_en_sequence(portee.jeu(), noyaux, dx, i0, j0, nx, ny, Qr, formes, ellipses, shapers, n_shapers,
                          positions, n, tirages);
  } else {
    // For 1000 columns and 4 threads the width is 32 columns, which makes 32 tiles.
    calcul_Qr_tuiles(portee, dx, i0, j0, nx, ny, Qr, formes, ellipses, shapers, n_shapers, positions,
                     n, tirages, largeur_tuile_adaptee(nx, reglage.n_fils));
  }
}

void normaliser_champ(portee_appel& portee, double* Qr, std::size_t n, double q) {
  if (portee.simple()) {
    for (std::size_t k = 0; k < n; ++k) Qr[k] = Qr[k] / q;
    return;
  }
  // Blocks of 65536 nodes are disjoint and each node gets the same single division as above, so
  // the split cannot change the result.
  pour_chaque_bloc(portee, n, 1 << 16, [=](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut; k < fin; ++k) Qr[k] = Qr[k] / q;
  });
}

}  // namespace cascade
