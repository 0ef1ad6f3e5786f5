// Polygon and spline kernels, fixed and turning, on square, diamond and triangle outlines
// and against independent inside tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "champ/grille_essai.h"
#include "spline/spline.h"
#include "tirages/constantes.h"
#include "modes_essai.h"

using essai::grille;
using namespace cascade;

namespace {

const double pi = pi_decimal;

// An outline record over its own points, prepared for one motif and angle flag.
struct contour {
  std::vector<double> x, y;
  forme f;
  int32_t motif;
  contour(std::vector<double> xs, std::vector<double> ys, int32_t m, int32_t angle)
      : x(std::move(xs)), y(std::move(ys)), motif(m) {
    f.n_points = static_cast<int32_t>(x.size());
    f.x = x.data();
    f.y = y.data();
    parametres_formes(essai::motif(motif), angle, f);
  }
  ~contour() { liberer_forme(f, essai::motif(motif)); }
};

// One pulse of size 1 and multiplier 2 centred on node (16, 16) of a grid of step 1/32;
// regle(a, b) on the offsets in steps of 1/32 gives 1, 0, or -1 for "not checked".
void verifier(contour& c, double theta, const std::function<int(int, int)>& regle,
              const char* nom) {
  grille g(0.03125, 33, 33);
  g.formes = &c.f;
  g.ajouter(0.5, 0.5, 1.0, 2.0, static_cast<int16_t>(c.motif), theta, c.f.tourne ? 1 : 0);
  g.calculer();
  int couverts = 0;
  for (int a = -16; a <= 16; ++a)
    for (int b = -16; b <= 16; ++b) {
      const double v = g.noeud(16 + a, 16 + b);
      couverts += v == 2.0;
      const int attendu = regle(a, b);
      if (attendu >= 0) {
        EXPECT_EQ(v, attendu ? 2.0 : 1.0) << nom << " at (" << a << ", " << b << ")/32";
      }
    }
  EXPECT_GT(couverts, 0) << nom;
}

const std::vector<double> carre_x = {-0.25, 0.25, 0.25, -0.25};
const std::vector<double> carre_y = {-0.25, -0.25, 0.25, 0.25};

// Strictly inside the square |dX|, |dY| < 0.25 (8/32). Its outline, and the columns
// through its corners (where both edges of a corner may count), are not checked.
int dans_carre(int a, int b) {
  if (std::abs(a) == 8) return -1;
  const int m = std::max(std::abs(a), std::abs(b));
  return m < 8 ? 1 : m > 8 ? 0 : -1;
}
// The square turned by π/4: a diamond with tips at 0.25·√2 ≈ 11.31/32 along the axes.
int dans_losange(int a, int b) { return std::abs(a) + std::abs(b) <= 11 ? 1 : (std::abs(a) + std::abs(b) >= 12 ? 0 : -1); }

}  // namespace

TEST(Polygone, CarreFixeEtTourne) {
  contour fixe(carre_x, carre_y, 5, 0);
  verifier(fixe, 1.0, dans_carre, "fixe");
  contour droit(carre_x, carre_y, 5, 1);
  verifier(droit, pi / 2, dans_carre, "tourne pi/2");
  contour losange(carre_x, carre_y, 5, 1);
  verifier(losange, pi / 4, dans_losange, "tourne pi/4");
}

TEST(Polygone, CroisementsAuDessusDuNoeud) {
  // dY = 0.3 above the square: no crossing; below it, two: neither is covered.
  contour c(carre_x, carre_y, 5, 0);
  grille g(0.1, 11, 11);
  g.formes = &c.f;
  g.ajouter(0.5, 0.5, 1.0, 2.0, 5);
  g.calculer();
  EXPECT_EQ(g.noeud(5, 5), 2.0);
  EXPECT_EQ(g.noeud(5, 8), 1.0);
  EXPECT_EQ(g.noeud(5, 2), 1.0);
}

TEST(Polygone, TourneDansLeSensHoraire) {
  // A triangle pointing along +x turned clockwise by π/2 points along -y.
  contour t({0.4, -0.2, -0.2}, {0.0, 0.2, -0.2}, 5, 1);
  verifier(t, pi / 2,
           [](int a, int b) {
             if (a == 0 && b == -12) return 1;  // (0, -0.375)
             if (a == 12 && b == 0) return 0;
             if (a == 0 && b == 12) return 0;
             if (a == 10 && b == 0) return 0;   // inside the unturned triangle only
             if (a == 0 && b == 3) return 1;    // inside both
             return -1;
           },
           "triangle");
  const double c = std::cos(pi / 2), s = std::sin(pi / 2);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(t.f.x_tourne[m], t.x[m] * c + t.y[m] * s);
  }
  EXPECT_EQ(t.x[0], 0.4);  // the caller's points never turn
}

TEST(Polygone, EgalAuComptageDesCroisementsIndependant) {
  // A non-convex outline, r = 0.8, off-node centre: nodes away from the edges agree with
  // a plain even-odd test on the scaled polygon.
  const std::vector<double> px = {-0.4, 0.4, 0.35, 0.0, -0.3}, py = {-0.35, -0.4, 0.4, -0.05, 0.45};
  contour c(px, py, 5, 0);
  grille g(0.02, 60, 60);
  g.formes = &c.f;
  const double x0 = 0.61, y0 = 0.57, r = 0.8;
  g.ajouter(x0, y0, r, 3.0, 5);
  g.calculer();
  const auto& p = g.positions[0];
  int compares = 0;
  for (int32_t i = p.i_min; i <= p.i_max; ++i)
    for (int32_t j = p.j_min; j <= p.j_max; ++j) {
      const double u = (i * g.dx - x0) / r, v = (j * g.dx - y0) / r;
      bool dedans = false, pres = false;
      for (size_t k = 0, l = px.size() - 1; k < px.size(); l = k++) {
        const double ax = px[l], ay = py[l], bx = px[k], by = py[k];
        // distance from (u, v) to the edge
        const double ex = bx - ax, ey = by - ay;
        double s = ((u - ax) * ex + (v - ay) * ey) / (ex * ex + ey * ey);
        s = std::fmin(1.0, std::fmax(0.0, s));
        if (std::hypot(u - ax - s * ex, v - ay - s * ey) < 1e-6) pres = true;
        if ((ax > u) != (bx > u) && v < ay + (u - ax) * (by - ay) / (bx - ax)) dedans = !dedans;
      }
      if (pres) continue;
      ++compares;
      EXPECT_EQ(g.noeud(i, j), dedans ? 3.0 : 1.0) << i << ", " << j;
    }
  EXPECT_GT(compares, 1000);
}

namespace {
const std::vector<double> losange_x = {0.3, 0.0, -0.3, 0.0, 0.3};
const std::vector<double> losange_y = {0.0, 0.3, 0.0, -0.3, 0.0};
}  // namespace

TEST(Spline, LosangeFixe) {
  contour c(losange_x, losange_y, 6, 0);
  grille g(0.05, 21, 21);
  g.formes = &c.f;
  g.ajouter(0.5, 0.5, 1.0, 2.0, 6);
  g.calculer();
  struct cas { int32_t i, j; double attendu; };
  for (const cas& k : {cas{11, 10, 2.0},   // (0.05, 0): one crossing above
                       cas{11, 3, 1.0},    // (0.05, -0.35): two
                       cas{19, 10, 1.0}})  // (0.45, 0): none
    EXPECT_EQ(g.noeud(k.i, k.j), k.attendu) << k.i << ", " << k.j;
}

TEST(Spline, EgalAAppartientFormeFixeEtTournant) {
  // With r = 1 the kernel's count is the point-in-outline test of the node's offset, on
  // the fixed outline or on the outline turned by the pulse's angle.
  const std::vector<double> px = {0.35, 0.1, -0.3, -0.1, 0.2, 0.35};
  const std::vector<double> py = {0.0, 0.3, 0.25, -0.35, -0.2, 0.0};
  for (int32_t angle : {0, 1}) {
    contour c(px, py, 6, angle);
    grille g(0.025, 41, 41);
    g.formes = &c.f;
    const double x0 = 0.5, y0 = 0.49;
    g.ajouter(x0, y0, 1.0, 2.0, 6, 0.9, static_cast<uint8_t>(angle));
    g.calculer();
    const double* xs = angle ? c.f.x_tourne.data() : c.x.data();
    const double* ys = angle ? c.f.y_tourne.data() : c.y.data();
    if (angle) {
      EXPECT_NEAR(xs[1], px[1] * std::cos(0.9) + py[1] * std::sin(0.9), 1e-15);
    }
    const auto& p = g.positions[0];
    int couverts = 0;
    for (int32_t i = p.i_min; i <= p.i_max; ++i)
      for (int32_t j = p.j_min; j <= p.j_max; ++j) {
        const int16_t dedans = appartient_forme(c.f.coeffs_x.data(), c.f.coeffs_y.data(), xs, ys,
                                                6, i * g.dx - x0, j * g.dx - y0);
        couverts += dedans;
        EXPECT_EQ(g.noeud(i, j), dedans ? 2.0 : 1.0) << "angle " << angle << " at " << i << ", " << j;
      }
    EXPECT_GT(couverts, 200);
  }
}

TEST(Spline, TourneeLosangeDeuxImpulsions) {
  // Two pulses of one turning outline: each uses its own angle; the scratch keeps the last.
  contour c(losange_x, losange_y, 6, 1);
  grille g(0.05, 41, 21);
  g.formes = &c.f;
  g.ajouter(0.5, 0.5, 1.0, 2.0, 6, pi / 2, 1);
  g.ajouter(1.5, 0.5, 1.0, 3.0, 6, pi / 4, 1);
  g.calculer();
  EXPECT_EQ(g.noeud(11, 10), 2.0);  // (0.05, 0) inside the quarter-turned diamond
  EXPECT_EQ(g.noeud(19, 10), 1.0);
  // Turned by π/4 the tips lie on the diagonals: (0.2, 0) is inside, (0.45, 0) not.
  EXPECT_EQ(g.noeud(34, 10), 3.0);
  EXPECT_EQ(g.noeud(39, 10), 1.0);
  EXPECT_EQ(g.noeud(34, 14), 3.0);  // (0.2, 0.2): just short of a tip at (0.21, 0.21)
  EXPECT_NEAR(c.f.x_tourne[0], 0.3 * std::cos(pi / 4), 1e-15);
  EXPECT_NEAR(c.f.y_tourne[0], -0.3 * std::sin(pi / 4), 1e-15);
}
