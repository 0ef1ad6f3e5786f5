// desagreger_champ through our host, on small coarse fields: an accepted call returns a
// field of the fine size with zero blocks for dry cells and NaN blocks for missing ones;
// for moderate coarse values every other fine value is finite and non-negative, and in
// the cell mode (the default) every block mean is its cell to rounding.
#include <cmath>

#include "harnais_plugin.h"

namespace {

using essai_fuzz::appel_fuzz;

// Inputs: C, D, facteur, type_loi, parametres_loi, motif, angle, forme, graine,
// conservation, poids, r_max.
bool raisonnable(const appel_fuzz& a) {
  if (a.entrees.size() < 9) return true;
  const mxArray* C = a.entrees[0].get();
  if (C->m * C->n > 64) return false;
  const double D = essai_fuzz::premiere_double(a, 1), f = essai_fuzz::premiere_double(a, 2);
  if (!(f <= 8.0)) return std::isnan(f) || f < 2.0 || f != std::trunc(f);
  // The candidates: about densite · (side + r_max)² / (D/facteur)², r_max 16·D by default.
  const double densite = essai_fuzz::double_lisible(a, 4, 2) ? essai_fuzz::premiere_double(a, 4, 2) : 1.0;
  double r_max = 16.0 * D;
  if (a.entrees.size() > 11 && essai_fuzz::double_lisible(a, 11)) r_max = essai_fuzz::premiere_double(a, 11);
  const double cote = static_cast<double>(C->m + C->n) * D + r_max;
  const double candidats = std::fabs(densite) * cote * cote / (D / f * (D / f));
  return !(candidats > 200000.0);
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  const mxArray* C = a.entrees[0].get();
  const std::size_t f = static_cast<std::size_t>(essai_fuzz::premiere_double(a, 2));
  const mxArray* F = r.sorties[0].get();
  const std::size_t ny = C->m, nx_T = C->n;  // a stack's pages side by side
  if (F->classe != mxDOUBLE_CLASS || F->m != ny * f || F->n != nx_T * f)
    essai_fuzz::defaut("desagreger_champ", "champ fin d'une autre taille que C fois facteur");
  const bool cellule = a.entrees.size() < 10 || a.entrees[9]->m * a.entrees[9]->n == 0 ||
                       (a.entrees[9]->classe == mxDOUBLE_CLASS && a.entrees[9]->reel[0] >= 1.0 &&
                        a.entrees[9]->reel[0] < 2.0);
  // Moderate: every cell 0, NaN or in [1e-3, 1e3], weights absent or in [0, 1e3], and
  // a law whose multipliers stay moderate (or fitted), so that nothing overflows.
  bool moderee = true;
  for (std::size_t k = 0; k < C->m * C->n; ++k) {
    const double c = C->reel[k];
    moderee = moderee && (c == 0.0 || std::isnan(c) || (c >= 1e-3 && c <= 1e3));
  }
  if (a.entrees.size() > 10 && a.entrees[10]->m * a.entrees[10]->n > 0)
    moderee = moderee && essai_fuzz::dans(a, 10, 0.0, 1e3);
  if (a.entrees[4]->m * a.entrees[4]->n > 0)
    moderee = moderee && essai_fuzz::dans(a, 4, -2.0, 4.0);
  for (std::size_t i = 0; i < nx_T; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      const double c = C->reel[i * ny + j];
      double s = 0.0;
      for (std::size_t I = i * f; I < (i + 1) * f; ++I)
        for (std::size_t J = j * f; J < (j + 1) * f; ++J) {
          const double v = F->reel[I * F->m + J];
          if (std::isnan(c) && !std::isnan(v)) essai_fuzz::defaut("desagreger_champ", "bloc d'une cellule NaN non NaN");
          if (c == 0.0 && v != 0.0) essai_fuzz::defaut("desagreger_champ", "bloc d'une cellule seche non nul");
          if (moderee && c > 0.0 && !(v >= 0.0 && std::isfinite(v)))
            essai_fuzz::defaut("desagreger_champ", "valeur fine negative ou non finie");
          s += v;
        }
      if (cellule && moderee && c > 0.0 && !(std::fabs(s / static_cast<double>(f * f) / c - 1.0) < 1e-12))
        essai_fuzz::defaut("desagreger_champ", "moyenne d'un bloc differente de sa cellule");
    }
}

}  // namespace

HARNAIS_PLUGIN("desagreger_champ", raisonnable, controle)
