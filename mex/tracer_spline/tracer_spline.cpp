// tracer_spline: a closed spline outline sampled as a curve, k points per segment,
// the last row closing back on the first.
//   courbe = tracer_spline(forme, k)
#include <cstdint>

#include "hote/frontiere.h"
#include "hote/interface.h"
#include "trace.h"

namespace cascade::tracer_spline {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  int32_t k = 1;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, k)) return {refus};
  const hote::vue_entree& forme = a.entrees[0];
  const int32_t n = static_cast<int32_t>(forme.lignes);

  return executer_protege([&] {
    echantillonner(forme.reels(), n, k, a.hote->creer_doubles(0, lignes_echantillons(n, k), 2));
  });
}

}  // namespace
}  // namespace cascade::tracer_spline

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"tracer_spline", "cascade:tracer_spline", &tracer_spline::executer};
  return p;
}
