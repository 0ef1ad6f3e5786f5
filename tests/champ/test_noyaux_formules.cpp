// Square, disc and ellipse kernels on a grid of step 1/16 centred on a node, so that
// every offset and squared distance is exact and coverage can be recounted in integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "champ/grille_essai.h"
#include "tirages/constantes.h"

using essai::grille;
using namespace cascade;

namespace {

const double pi = pi_decimal;

// One pulse of size 1 centred on node (16, 16) of a 33 × 33 grid; the covered nodes
// compared with a rule on the offsets (a, b) in steps of 1/16.
void verifier(int16_t code, double theta, uint8_t angle, const ellipse* ellipses,
              const std::function<int(int, int)>& couvert, const char* cas) {
  grille g(0.0625, 33, 33);
  g.ellipses = ellipses;
  g.ajouter(1.0, 1.0, 1.0, 2.0, code, theta, angle);
  g.calculer();
  for (int a = -16; a <= 16; ++a)
    for (int b = -16; b <= 16; ++b) {
      const int attendu = (std::abs(a) <= 8 && std::abs(b) <= 8) ? couvert(a, b) : 0;
      if (attendu < 0) continue;  // rounding decides: not checked
      EXPECT_EQ(g.noeud(16 + a, 16 + b), attendu ? 2.0 : 1.0)
          << cas << " at offset (" << a << ", " << b << ")/16";
    }
}

}  // namespace

TEST(NoyauxFormules, CarresEtDisque) {
  // Fixed square: the whole bounding square, corners at distance r/√2 included.
  verifier(0, 0.7, 1, nullptr, [](int, int) { return 1; }, "carre fixe");
  // Turned square at θ = 0: half-side 0.35355339059327, between 5/16 and 6/16.
  verifier(1, 0.0, 1, nullptr, [](int a, int b) { return std::abs(a) <= 5 && std::abs(b) <= 5; },
           "carre tourne 0");
  // At θ = π/4 a diamond whose tips at distance r/2 fall just outside; the nodes on its
  // edges (|a| + |b| = 8) are left to rounding.
  verifier(1, pi / 4, 1, nullptr,
           [](int a, int b) {
             const int s = std::abs(a) + std::abs(b);
             return s < 8 ? 1 : (s > 8 || a == 0 || b == 0) ? 0 : -1;
           },
           "carre tourne pi/4");
  // Disc: distance strictly below r/2, i.e. a² + b² < 64.
  verifier(2, 0.0, 0, nullptr, [](int a, int b) { return a * a + b * b < 64; }, "disque");
}

TEST(NoyauxFormules, CarreTourneSommetsExclus) {
  // r = 1, node at offset (0.5, 0) and θ = π/4: u = v = cos(π/4)·0.5 exceeds h.
  const double c = std::cos(pi / 4), s = std::sin(pi / 4);
  EXPECT_GT(std::fabs(c * 0.5), 0.35355339059327);
  EXPECT_GT(std::fabs(s * 0.5), 0.35355339059327);
}

TEST(NoyauxFormules, DisqueJusteSousLeBord) {
  grille g(0.0625, 33, 33);
  g.ajouter(1.0, 1.0, 1.0 + 1e-9, 2.0, 2);
  g.calculer();
  EXPECT_EQ(g.noeud(24, 16), 2.0);
  EXPECT_EQ(g.noeud(16, 8), 2.0);
  EXPECT_EQ(g.noeud(24, 17), 1.0);
}

TEST(NoyauxFormules, EllipseCercleBordInclus) {
  const ellipse cercle{0.5, 0.0, 1.2};
  verifier(7, 0.3, 0, &cercle, [](int a, int b) { return a * a + b * b <= 64; }, "ellipse A=0.5");
  verifier(7, 0.3, 1, &cercle, [](int a, int b) { return a * a + b * b <= 64; },
           "ellipse A=0.5 tournee");
}

TEST(NoyauxFormules, EllipseOrientation) {
  // A = 0.5, C = 0.4: semi-axes 0.5 and 0.3 (in units of r = 1).
  const ellipse e[2] = {{0.1, 0.0, 0.0}, {0.5, 0.4, 0.0}};
  auto dans = [](double u, double v) { return (u / 0.5) * (u / 0.5) + (v / 0.3) * (v / 0.3); };
  auto regle = [&](double alpha) {
    return [=](int a, int b) {
      const double x = a / 16.0, y = b / 16.0;
      const double u = x * std::cos(alpha) + y * std::sin(alpha);
      const double v = -x * std::sin(alpha) + y * std::cos(alpha);
      const double q = dans(u, v);
      return std::fabs(q - 1.0) < 1e-9 ? -1 : (q < 1.0 ? 1 : 0);
    };
  };
  struct cas { double theta; uint8_t angle; double axe; const char* nom; };
  for (const cas& c : {cas{pi / 2, 0, 0.0, "flag 0 ignores theta"},
                       cas{pi / 2, 1, pi / 2, "flag 1 turns by theta"},
                       cas{pi / 3, 1, pi / 3, "flag 1, theta = pi/3"}}) {
    grille g(0.0625, 33, 33);
    g.ellipses = e;
    g.ajouter(1.0, 1.0, 1.0, 2.0, 7, c.theta, c.angle, 1);
    g.calculer();
    const auto r = regle(c.axe);
    int couverts = 0;
    for (int a = -8; a <= 8; ++a)
      for (int b = -8; b <= 8; ++b) {
        const int attendu = r(a, b);
        couverts += g.noeud(16 + a, 16 + b) == 2.0;
        if (attendu >= 0) {
          EXPECT_EQ(g.noeud(16 + a, 16 + b), attendu ? 2.0 : 1.0)
              << c.nom << " (" << a << ", " << b << ")";
        }
      }
    EXPECT_GT(couverts, 100) << c.nom;
  }
}

TEST(NoyauxFormules, EllipseFoyersTropEcartesNeCouvreRien) {
  const ellipse e{0.2, 0.3, 0.0};
  verifier(7, 0.0, 0, &e, [](int, int) { return 0; }, "C > A");
}
