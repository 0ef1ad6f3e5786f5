// Outline preparation: polygon edges, spline coefficients, turned points, release.
#include <cmath>

#include "champ/formes.h"
#include "tirages/motifs.h"

namespace cascade {

void calcul_aretes(forme& f, arete* aretes) {
  const int32_t n = f.n_points;
  if (n <= 0) return;
  const double* xs = f.tourne ? f.x_tourne.data() : f.x;
  double* ys = f.tourne ? f.y_tourne.data() : f.y;
  for (int32_t k = 0; k < n; ++k) {
    // The modulo closes the outline: the last edge runs back to point 0.
    const int32_t k1 = (k + 1) % n;
    // A horizontal edge is tilted by lowering its start point, in the array itself.
    if (ys[k1] == ys[k]) ys[k] = ys[k] - 1e-12;
    arete& e = aretes[k];
    if (xs[k1] == xs[k])
      e.pente = 1000000000000.0;
    else
      e.pente = (ys[k1] - ys[k]) / (xs[k1] - xs[k]);
    // Outline units: the polygon kernels scale this by r but not the slope. Edge (0,0)-(1,2) with
    // r = 3 gives L = 3 at dX = 1.5, inside 0..6, and L = 8 at dX = 4, rejected.
    e.ordonnee = ys[k] - e.pente * xs[k];
    e.y_min = ys[k] < ys[k1] ? ys[k] : ys[k1];
    e.y_max = ys[k] > ys[k1] ? ys[k] : ys[k1];
  }
}

void parametres_formes(motif_impulsion motif, int32_t angle, forme& f) {
  // A negative count would become a huge size in assign.
  const int32_t n = f.n_points > 0 ? f.n_points : 0;
  if (est_polygone(motif)) {
    f.aretes.assign(n, arete{});
  } else {
    // n points give n - 1 segments, with no closing one, unlike the polygon's n edges.
    f.coeffs_x.assign(n > 0 ? n - 1 : 0, coeffs_segment{});
    f.coeffs_y.assign(n > 0 ? n - 1 : 0, coeffs_segment{});
  }
  if (angle == 0) {
    f.tourne = false;
    f.x_tourne.clear();
    f.y_tourne.clear();
    if (est_polygone(motif)) {
      calcul_aretes(f, f.aretes.data());
    } else {
      coeffs_spline(f.x, f.coeffs_x.data(), f.n_points);
      coeffs_spline(f.y, f.coeffs_y.data(), f.n_points);
    }
  } else {
    // The tables sized above stay zeroed until preparer_forme_tournee fills them for a pulse.
    f.tourne = true;
    f.x_tourne.assign(n, 0.0);
    f.y_tourne.assign(n, 0.0);
  }
}

// Starts from x and y each time, so rounding does not build up over pulses. The scratch pair must
// already hold n_points values. With theta = π/2, (1, 0) goes to (0, -1).
void tourner_forme(forme& f, double theta) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  for (int32_t m = 0; m < f.n_points; ++m) {
    f.x_tourne[m] = f.x[m] * c + f.y[m] * s;
    f.y_tourne[m] = f.y[m] * c - f.x[m] * s;
  }
}

void preparer_forme_tournee(forme& f, type_de_noyau code_noyau, double theta) {
  // Must come first: both branches read the turned points.
  tourner_forme(f, theta);
  if (code_noyau == type_de_noyau::polygone) {
    calcul_aretes(f, f.aretes.data());
  } else {
    coeffs_spline(f.x_tourne.data(), f.coeffs_x.data(), f.n_points);
    coeffs_spline(f.y_tourne.data(), f.coeffs_y.data(), f.n_points);
  }
}

namespace {
template <typename T>
void rendre(std::vector<T>& v) {
  // Swapping with an empty temporary frees the storage, where clear() would keep the capacity.
  std::vector<T>().swap(v);
}
}  // namespace

// Needs the motif given to parametres_formes, which decides the tables released.
void liberer_forme(forme& f, motif_impulsion motif) {
  if (f.tourne) {
    rendre(f.x_tourne);
    rendre(f.y_tourne);
    f.tourne = false;
  }
  if (est_polygone(motif)) {
    rendre(f.aretes);
  } else {
    rendre(f.coeffs_x);
    rendre(f.coeffs_y);
  }
  rendre(f.hauteurs);
}

}  // namespace cascade
