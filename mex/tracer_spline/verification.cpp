/*
 * Checks a sampling call through the MEX interface and gives back the number of samples per
 * segment. A failed check ends the call through mexErrMsgTxt, which does not return, so each test
 * can rely on those before it.
 */
#include "verification.h"

#include <limits>

#include "hote/entrees.h"

namespace cascade {

namespace {

constexpr int64_t plus_grand_entier32 = std::numeric_limits<int32_t>::max();

int32_t lire_nombre_par_segment(const mxArray* nombre, int64_t segments) {
  if (mxGetM(nombre) == 0 || mxGetN(nombre) == 0) return 1;
  if (!est_reel_double(nombre)) mexErrMsgTxt("Le nombre de points par segment doit etre un double reel !");
  const double v = premiere_valeur(nombre);
  // NaN also gives 1, since it fails the comparison.
  if (!(v > 1.0)) return 1;
  // The output has k·(N − 1) + 1 rows, which must fit a signed 32-bit count.
  if (v >= 2147483648.0 || static_cast<int32_t>(v) * segments + 1 > plus_grand_entier32) {
    mexErrMsgTxt("Le nombre de points par segment est trop grand !");
  }
  // Truncates towards zero: 3.7 gives 3. The range test above keeps this cast defined.
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t verifier_trace(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("Il faut deux entrees !");
  if (nlhs > 1) mexErrMsgTxt("Il faut au maximum une sortie !");
  const mxArray* forme = prhs[0];
  if (!est_reel_double(forme) || mxGetN(forme) != 2 || mxGetM(forme) < 3 ||
      mxGetM(forme) > static_cast<std::size_t>(plus_grand_entier32)) {
    mexErrMsgTxt("La matrice des points de la forme est invalide !");
  }
  // N points make N − 1 segments; the three-row minimum keeps this at 2 or more.
  return lire_nombre_par_segment(prhs[1], static_cast<int64_t>(mxGetM(forme)) - 1);
}

}  // namespace cascade
