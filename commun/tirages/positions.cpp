#include "tirages/positions.h"

#include <cmath>
#include <limits>

#include "alea/alea.h"

namespace cascade {
namespace {

// An integral double (result of ceil or floor) as int32, saturated at the type's ends so
// that a support far outside the grid stays outside it.
int32_t vers_int32(double v) {
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Inclusive node range ceil((centre − h)/dx) .. floor((centre + h)/dx) on one axis,
// clamped to 0 .. n − 1; false when it holds no node.
bool plage_noeuds(double centre, double h, double dx, int32_t n, int32_t& premier,
                  int32_t& dernier) {
  const double debut = std::ceil((centre - h) / dx);
  const double fin = std::floor((centre + h) / dx);
  if (std::isnan(debut) || std::isnan(fin)) return false;
  const int32_t a = vers_int32(debut);
  const int32_t b = vers_int32(fin);
  premier = a > 0 ? a : 0;
  dernier = b < n - 1 ? b : n - 1;
  return premier <= dernier;
}

// Node ranges of the square support of side r centred on (x, y); false when the support
// reaches no node. The rows are computed only once the columns exist.
bool bornes_noeuds(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                   position_tiree& p) {
  const double h = r * 0.5;
  return plage_noeuds(x, h, dx, nx, p.i_min, p.i_max) &&
         plage_noeuds(y, h, dx, ny, p.j_min, p.j_max);
}

}  // namespace

void tirer_positions(int32_t N, double x0, double x1, double y0, double y1, double c,
                     double r_min, double r_max, double dx, liste_positions& liste,
                     int32_t nx, int32_t ny) {
  if (N <= 0) return;
  const double moitie = r_max * 0.5;
  const double largeur = x1 - x0 + r_max;
  const double hauteur = y1 - y0 + r_max;
  const double gauche = x0 - moitie;
  const double bas = y0 - moitie;
  const double inverse = 1.0 / (r_min * r_min);
  position_tiree p;
  for (int32_t k = 0; k < N; ++k) {
    // Three uniforms per candidate, in the order x, y, size.
    p.x = gauche + largeur * randu();
    p.y = bas + hauteur * randu();
    p.r = 1.0 / std::sqrt(inverse - c * randu());
    if (bornes_noeuds(p.x, p.y, p.r, nx, ny, dx, p)) liste.push_back(p);
  }
}

int32_t zone_influence(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                       liste_positions& liste) {
  position_tiree p;
  p.x = x;
  p.y = y;
  p.r = r;
  if (!bornes_noeuds(x, y, r, nx, ny, dx, p)) return 0;
  liste.push_back(p);
  return 1;
}

}  // namespace cascade
