// tracer_spline through our host, with at most 100000 sampled points.
#include "harnais_plugin.h"

namespace {

bool raisonnable(const essai_fuzz::appel_fuzz& a) {
  if (a.entrees.size() != 2) return true;
  const double k = essai_fuzz::premiere_double(a, 1);
  const double segments = static_cast<double>(a.entrees[0]->m);
  // Counts that the plug-in refuses as too large are let through.
  return !(k * segments > 100000.0) || k * segments + 1.0 > 2147483647.0;
}

}  // namespace

HARNAIS_PLUGIN("tracer_spline", raisonnable, nullptr)
