// Checks of a sampling call, in order: counts, outline, sampling count.
#include <limits>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "spline/contour.h"
#include "spline/spline.h"
#include "trace.h"

namespace cascade::tracer_spline {

namespace {

constexpr int64_t plus_grand_entier32 = std::numeric_limits<int32_t>::max();

// The bound of 2^31 is tested before the cast, which would be undefined beyond it. segments is
// 64-bit, so the product cannot overflow before it is compared.
const char* lire_nombre_par_segment(const hote::vue_entree& nombre, int64_t segments, int32_t* k) {
  *k = 1;
  if (nombre.lignes == 0 || nombre.colonnes == 0) return nullptr;
  if (!est_reel_double(nombre)) return "Le nombre de points par segment doit etre un double reel !";
  const double v = premiere_valeur(nombre);
  // The negation sends NaN to k = 1 as well. A value such as 1.9 passes on and is truncated to 1;
  // 2.9 gives 2.
  if (!(v > 1.0)) return nullptr;
  // The output has k·(N − 1) + 1 rows, which must fit a signed 32-bit count.
  if (v >= 2147483648.0 || static_cast<int32_t>(v) * segments + 1 > plus_grand_entier32) {
    return "Le nombre de points par segment est trop grand !";
  }
  *k = static_cast<int32_t>(v);
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, int32_t& k) {
  if (nrhs != 2) return "Il faut deux entrees !";
  if (nlhs > 1) return "Il faut au maximum une sortie !";
  const hote::vue_entree& forme = prhs[0];
  // At least three rows, hence two segments or more. The upper limit lets the row count be cast to
  // int32_t without loss.
  if (!est_reel_double(forme) || forme.colonnes != 2 || forme.lignes < 3 ||
      forme.lignes > static_cast<std::size_t>(plus_grand_entier32)) {
    return "La matrice des points de la forme est invalide !";
  }
  if (const char* refus = verifier_contour(forme.reels(), forme.lignes, nature_contour::spline))
    return refus;
  const std::size_t n = forme.lignes;
  if (const char* refus = lire_nombre_par_segment(prhs[1], static_cast<int64_t>(n) - 1, &k))
    return refus;
  // The curve and the coefficients of both axes.
  besoin_memoire besoin;
  // Comes last because it needs k. For n = 5 and k = 10 the curve takes 41 rows of 2 doubles, and
  // each axis has 4 segments of coefficients.
  besoin.ajouter(lignes_echantillons(static_cast<int32_t>(n), k), 2, sizeof(double));
  besoin.ajouter(n - 1, 2, sizeof(coeffs_segment));
  if (!memoire_suffisante(besoin)) return message_memoire;
  return nullptr;
}

}  // namespace cascade::tracer_spline
