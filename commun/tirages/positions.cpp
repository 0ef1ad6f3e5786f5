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

// Inclusive node ranges of the square support of side r centred on (x, y); false when
// the support reaches no node. The rows are computed only once the columns exist.
bool bornes_noeuds(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                   position_tiree& p) {
  const double h = r * 0.5;
  const double debut_x = std::ceil((x - h) / dx);
  const double fin_x = std::floor((x + h) / dx);
  if (std::isnan(debut_x) || std::isnan(fin_x)) return false;
  const int32_t i_min = vers_int32(debut_x);
  const int32_t i_max = vers_int32(fin_x);
  p.i_min = i_min > 0 ? i_min : 0;
  p.i_max = i_max < nx - 1 ? i_max : nx - 1;
  if (p.i_min > p.i_max) return false;
  const double debut_y = std::ceil((y - h) / dx);
  const double fin_y = std::floor((y + h) / dx);
  if (std::isnan(debut_y) || std::isnan(fin_y)) return false;
  const int32_t j_min = vers_int32(debut_y);
  const int32_t j_max = vers_int32(fin_y);
  p.j_min = j_min > 0 ? j_min : 0;
  p.j_max = j_max < ny - 1 ? j_max : ny - 1;
  return p.j_min <= p.j_max;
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
