// The theory on long shapes, where it trades its plain quadratures for bounded ones: the
// area of scribbled outlines (edges spanning the support, far more crossings than the
// column budget allows) against a Monte Carlo of the oracle's kernels, and the disc
// integrals of long sampled profiles against the segment-by-segment rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analyse/theorie.h"
#include "analyse/tri_croisements.h"
#include "oracle/champ_oracle.h"
#include "modes_essai.h"

using namespace cascade;

namespace {

const double pi = 3.141592653589793;

// Gauss-Legendre of order 8 on [0, 1], from its own table.
const double noeuds[8] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355,
                          0.4082826787521751,   0.5917173212478249,  0.7627662049581645,
                          0.8983332387068134,   0.9801449282487681};
const double poids[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363,
                         0.18134189168918100, 0.18134189168918100, 0.15685332293894363,
                         0.11119051722668724, 0.05061426814518813};

}  // namespace

// Random points in the support: every edge or segment spans a third of it on average, so
// the plain columns would take some n·6700 crossings; the budget keeps a fraction of the
// columns. The covered fraction of random angles and offsets within four standard errors.
TEST(TheorieFormesLongues, AiresDesGribouillisContreMonteCarlo) {
  struct cas {
    int32_t motif, angle, points, angles, tirages_par_angle;
  };
  const cas table[] = {
      {5, 0, 600, 1, 40000},
      {5, 1, 300, 100, 400},
      {6, 0, 300, 1, 40000},
      {6, 1, 150, 100, 400},
  };
  std::mt19937_64 alea(20270105);
  std::uniform_real_distribution<double> u(-0.5, 0.5), dedans(-0.45, 0.45), angle(0.0, 2 * pi);
  for (const cas& c : table) {
    motif_theorie f;
    f.motif = essai::motif(c.motif);
    f.angle = c.angle;
    for (int k = 0; k < c.points; ++k) {
      f.x.push_back(dedans(alea));
      f.y.push_back(dedans(alea));
    }
    if (c.motif == 6) {  // closed, as the readers close it
      f.x.back() = f.x.front();
      f.y.back() = f.y.front();
    }
    const double aire = aire_empreinte(f);
    oracle::formes formes;
    formes.contours.push_back({f.x, f.y, c.motif, c.angle == 1});
    long couverts = 0;
    for (int k = 0; k < c.angles; ++k) {
      tirage t{};
      t.r = 1.0;
      t.W = 2.0;
      t.theta = angle(alea);
      t.motif = static_cast<uint8_t>(c.motif);
      t.angle = static_cast<uint8_t>(c.angle);
      t.code_noyau = static_cast<int16_t>(c.motif);
      const oracle::impulsion p = oracle::preparer(t, formes);
      for (int j = 0; j < c.tirages_par_angle; ++j)
        couverts += oracle::effet_noeud(p, formes, u(alea), u(alea)).couvre;
    }
    const double n = double(c.angles) * c.tirages_par_angle, fraction = couverts / n;
    EXPECT_NEAR(fraction, aire, 4 * std::sqrt(aire * (1 - aire) / n))
        << "motif " << c.motif << ", angle " << c.angle << ", " << c.points << " points";
  }
}

// The crossings' bucket sort gives the comparison sort's order on what a column may hold:
// few values, spread ones, a cluster with far outliers (crowded buckets), ties and signed
// zeros, one repeated value, and a range too wide for its scale.
TEST(TheorieFormesLongues, TriDesCroisementsCommeUnTriParComparaison) {
  std::mt19937_64 alea(20270105);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  std::vector<std::vector<double>> essais;
  auto tires = [&](std::size_t n, double echelle) {
    std::vector<double> c(n);
    for (double& v : c) v = echelle * u(alea);
    return c;
  };
  essais.push_back(tires(10, 1.0));
  essais.push_back(tires(5000, 1.0));
  std::vector<double> grappe = tires(3000, 1e-6);
  grappe.push_back(40.0);
  grappe.push_back(-3.0);
  essais.push_back(grappe);
  std::vector<double> egaux = tires(400, 1.0);
  for (std::size_t k = 0; k < egaux.size(); k += 3) egaux[k] = (k % 2) ? 0.0 : -0.0;
  for (std::size_t k = 1; k < egaux.size(); k += 7) egaux[k] = 0.25;
  essais.push_back(egaux);
  essais.push_back(std::vector<double>(300, 0.125));
  std::vector<double> large = tires(200, 1.0);
  large[0] = -1.7e308;
  large[1] = 1.7e308;
  essais.push_back(large);
  std::vector<double> tampon;
  std::vector<std::size_t> debuts;
  for (const std::vector<double>& essai : essais) {
    std::vector<double> attendu = essai, c = essai;
    std::sort(attendu.begin(), attendu.end());
    trier_croisements(c, tampon, debuts);
    ASSERT_EQ(c.size(), attendu.size());
    for (std::size_t k = 0; k < c.size(); ++k)
      ASSERT_EQ(c[k], attendu[k]) << essai.size() << " values, rank " << k;
  }
}

// Profiles past the segment-by-segment limit: J(q) and its derivative against the rings
// of eight Gauss-Legendre panels per segment (the plain path's own quadrature, written
// here apart), for every law and orders up to steep integrands.
TEST(TheorieFormesLongues, LongsProfilsContreAnneaux) {
  struct cas {
    int32_t type;
    double a, b;
  };
  const cas lois[] = {{1, -0.05, 0.1}, {2, 0.5, 0.0}, {3, 0.6, 0.0}};
  for (int n : {600, 20000}) {
    modele_cascade m;
    m.forme.motif = motif_impulsion::shaper_quelconque;
    for (int i = 0; i < n; ++i) {
      const double x = double(i) / (n - 1);
      m.forme.profil.push_back(std::exp(-8 * x * x) + 0.3 * std::sin(40 * x));
    }
    for (const cas& c : lois) {
      m.l.type_loi = essai::type_loi(c.type);
      m.l.a = c.a;
      m.l.b = c.b;
      m.l.densite = 1.0;
      const loi l = loi_des_shapers(m.l);
      for (double q : {-2.0, 0.5, 2.0, 8.0, 30.0}) {
        double J = 0.0, dJ = 0.0;
        const int segments = n - 1;
        for (int k = 0; k < segments; ++k) {
          const double debut = 0.5 * k / segments, h = 0.5 / segments / 8;
          double s = 0.0, ds = 0.0;
          for (int panneau = 0; panneau < 8; ++panneau)
            for (int i = 0; i < 8; ++i) {
              const double rho = debut + h * (panneau + noeuds[i]);
              const double p = profil_shaper(m.forme, rho);
              s += poids[i] * (moment_loi(l, q * p) - 1.0) * rho;
              ds += poids[i] * (p == 0.0 ? 0.0 : p * derivee_moment_loi(l, q * p)) * rho;
            }
          J += s * h;
          dJ += ds * h;
        }
        J *= 2 * pi;
        dJ *= 2 * pi;
        const double calcule = integrale_empreinte(m, q), derivee = derivee_integrale_empreinte(m, q);
        if (std::isinf(J)) {
          EXPECT_EQ(calcule, J) << n << " " << c.type << " " << q;
          continue;
        }
        EXPECT_NEAR(calcule, J, 1e-9 * std::fabs(J)) << n << " samples, law " << c.type << ", q " << q;
        EXPECT_NEAR(derivee, dJ, 1e-9 * std::fabs(dJ)) << n << " samples, law " << c.type << ", q " << q;
      }
    }
    // The prepared model integrates through the same rule.
    modele_cascade prepare = m;
    preparer_modele(prepare);
    EXPECT_EQ(integrale_empreinte(prepare, 2.0), integrale_empreinte(m, 2.0));
  }
}

// The long-outline quadrature against the plain one at fine resolution (20000 columns at
// one angle; 360 angles of 1000 columns for a turned outline, whose exact average over
// the angle the long path takes in the outline's own frame): within four of its own
// standard errors, which stay well below the Monte Carlo test's (about 2.4e-3). Shapes:
// random polygons and splines, stars of long spikes, fixed and turned; turned squares
// for the weight of the turns; a convex polygon of many points stays on the plain path
// to the bit.
TEST(TheorieFormesLongues, QuadratureLongueDansSonEcartType) {
  struct cas {
    const char* nom;
    int32_t motif, angle, points;
    bool etoile;
  };
  const cas table[] = {
      {"random polygon", 5, 0, 2000, false}, {"turned random polygon", 5, 1, 300, false},
      {"star", 5, 0, 1500, true},            {"turned star", 5, 1, 600, true},
      {"random spline", 6, 0, 1000, false},  {"turned random spline", 6, 1, 150, false},
  };
  std::mt19937_64 alea(20270106);
  std::uniform_real_distribution<double> dedans(-0.45, 0.45);
  for (const cas& c : table) {
    motif_theorie f;
    f.motif = essai::motif(c.motif);
    f.angle = c.angle;
    for (int k = 0; k < c.points; ++k) {
      if (c.etoile) {  // spikes from 0.02 out to 0.48 (turned: to 0.6, past the inscribed disc)
        const double a = 2 * pi * k / c.points, rho = (k % 2) ? 0.02 : (c.angle ? 0.6 : 0.48);
        f.x.push_back(rho * std::cos(a));
        f.y.push_back(rho * std::sin(a));
      } else {
        f.x.push_back(dedans(alea));
        f.y.push_back(dedans(alea));
      }
    }
    if (c.motif == 6) {
      f.x.back() = f.x.front();
      f.y.back() = f.y.front();
    }
    ASSERT_TRUE(contour_long(f)) << c.nom;
    const aire_estimee e = aire_contour_longue(f);
    EXPECT_EQ(aire_empreinte(f), e.aire) << c.nom;
    double reference = 0.0;
    if (c.angle == 0) {
      reference = aire_contour_colonnes(f, 0.0, 20000);
    } else {
      for (int k = 0; k < 360; ++k) reference += aire_contour_colonnes(f, 2 * pi * (k + 0.5) / 360, 1000);
      reference /= 360;
    }
    EXPECT_GT(e.ecart_type, 0.0) << c.nom;
    EXPECT_LT(4 * e.ecart_type, 1e-3) << c.nom;
    EXPECT_NEAR(e.aire, reference, 4 * e.ecart_type) << c.nom << ", " << e.colonnes << " columns";
  }
  // The turns' weight in the outline's frame against the angle average of the turned and
  // clipped outline: off-centre squares, within the inscribed disc, clipped at most
  // angles and at every one (the long quadrature of a short outline keeps its 20000
  // columns).
  for (double a : {0.3, 0.45, 0.6}) {
    motif_theorie carre;
    carre.motif = essai::motif(5);
    carre.angle = 1;
    carre.x = {a + 0.05, -a + 0.05, -a + 0.05, a + 0.05};
    carre.y = {a, a, -a, -a};
    const aire_estimee e = aire_contour_longue(carre);
    double reference = 0.0;
    for (int k = 0; k < 360; ++k) reference += aire_contour_colonnes(carre, 2 * pi * (k + 0.5) / 360, 4000);
    reference /= 360;
    EXPECT_NEAR(e.aire, reference, 4 * e.ecart_type) << "square of half-side " << a;
  }
  // A convex outline of many points: two crossings a column, the plain path's bytes.
  motif_theorie cercle;
  cercle.motif = essai::motif(5);
  for (int k = 0; k < 40000; ++k) {
    cercle.x.push_back(0.3 * std::cos(2 * pi * k / 40000));
    cercle.y.push_back(0.3 * std::sin(2 * pi * k / 40000));
  }
  EXPECT_FALSE(contour_long(cercle));
  EXPECT_EQ(aire_empreinte(cercle), aire_contour_colonnes(cercle, 0.0, 20000));
}
