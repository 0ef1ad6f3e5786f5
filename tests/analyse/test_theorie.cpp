// The theory's closed forms against independent computations: the law moments against
// numerical integration over the law, the footprint areas and the shaper integrals
// against Monte Carlo and quadrature of the test oracle's own kernels, K(q) against the
// scaling of the exact moments, the orders and the codimension against their defining
// equations; then the plug-in's outputs, its zone-list form and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analyse/theorie.h"
#include "hote_local.h"
#include "oracle/champ_oracle.h"
#include "outils/aide.h"
#include "modes_essai.h"

using namespace cascade;

namespace {

using hote_local::pointeurs;

const double pi = 3.141592653589793;

loi une_loi(int32_t type, double a, double b, double densite = 1.0) {
  loi l;
  l.type_loi = essai::type_loi(type);
  l.a = a;
  l.b = b;
  l.densite = densite;
  return l;
}

modele_cascade un_modele(const loi& l, int32_t motif, int32_t angle = 0) {
  modele_cascade m;
  m.l = l;
  m.forme.motif = essai::motif(motif);
  m.forme.angle = angle;
  return m;
}

// E[W^s] by integration over the law: law 1 over the Gaussian density (trapezoids on
// ±12 standard deviations), law 2 over U = v² (which removes the singularity of U^(sT)
// at 0 for sT > -1), by midpoints.
double moment_integre(const loi& l, double s) {
  const int n = 200000;
  double somme = 0.0;
  if (l.type_loi == type_de_loi::log_normale) {
    const double sigma = std::sqrt(l.b), h = 24.0 / n;
    for (int k = 0; k <= n; ++k) {
      const double g = -12.0 + k * h;
      const double poids = (k == 0 || k == n) ? 0.5 : 1.0;
      somme += poids * std::exp(s * (l.a + sigma * g)) * std::exp(-g * g / 2) / std::sqrt(2 * pi);
    }
    return somme * h;
  }
  for (int k = 0; k < n; ++k) {
    const double v = (k + 0.5) / n, u = v * v;
    somme += std::pow((l.a + 1.0) * std::pow(u, l.a), s) * 2.0 * v;
  }
  return somme / n;
}

}  // namespace

TEST(Theorie, MomentsDesLoisContreIntegration) {
  struct cas {
    loi l;
    double s;
  };
  const cas table[] = {
      {une_loi(1, -0.05, 0.1, 1), 2.0},  {une_loi(1, 0.2, 0.5, 1), -1.5},
      {une_loi(1, 0.0, 0.0, 1), 3.0},    {une_loi(2, 0.5, 0, 1), 2.0},
      {une_loi(2, 1.0, 0, 1), 0.5},      {une_loi(2, 2.0, 0, 1), -0.25},
  };
  for (const cas& c : table) {
    const double exact = moment_loi(c.l, c.s);
    // Quadrature error well below 1e-6 relative for these smooth integrands.
    EXPECT_NEAR(moment_integre(c.l, c.s) / exact, 1.0, 1e-6)
        << static_cast<int>(c.l.type_loi) << " s=" << c.s;
    // The derivative against a centred difference, error O(h²).
    const double h = 1e-5;
    const double difference = (moment_loi(c.l, c.s + h) - moment_loi(c.l, c.s - h)) / (2 * h);
    EXPECT_NEAR(derivee_moment_loi(c.l, c.s), difference, 1e-6 * std::max(1.0, std::fabs(difference)));
  }
  // Law 3 and the divergences.
  EXPECT_DOUBLE_EQ(moment_loi(une_loi(3, 0.5, 0), 2.0), 0.25);
  EXPECT_EQ(moment_loi(une_loi(3, 0.0, 0), 1.0), 0.0);
  EXPECT_EQ(moment_loi(une_loi(3, 0.0, 0), 0.0), 1.0);
  EXPECT_TRUE(std::isinf(moment_loi(une_loi(3, 0.0, 0), -1.0)));
  EXPECT_TRUE(std::isinf(moment_loi(une_loi(2, 0.5, 0), -2.0)));  // s·Temp = -1
  // The mean of law 2 is 1 and the normalisation exponent is d·(1 - E[W]) for all laws.
  for (const loi& l : {une_loi(1, -0.1, 0.3, 2.0), une_loi(2, 0.7, 0, 2.0), une_loi(3, 0.6, 0, 2.0)})
    EXPECT_NEAR(normalisation(l).L, l.densite * (1.0 - moment_loi(l, 1.0)), 1e-15);
}

// Law 4: at alpha = 2 it is law 1 with mu = -C, sigma2 = 2C; its moments are continuous
// through alpha = 1; its derivative is the moments' slope; E[W] = 1; and at fixed
// C1 = Kn'(1) a growing density brings Kn(q) to the universal C1·(q^alpha - q)/(alpha - 1),
// the difference about its square over 2d.
TEST(Theorie, LoiLogStable) {
  for (const double q : {-1.0, 0.5, 2.0, 3.0})
    for (const int32_t motif : {2, 3}) {
      const double C = 0.15;
      EXPECT_NEAR(K_normalise(un_modele(une_loi(4, 2.0, C, 1.5), motif), q),
                  K_normalise(un_modele(une_loi(1, -C, 2 * C, 1.5), motif), q), 1e-12)
          << "motif " << motif << ", q " << q;
    }
  for (const double s : {0.3, 1.0, 2.5}) {
    const double au_un = moment_loi(une_loi(4, 1.0, 0.2), s);
    EXPECT_NEAR(moment_loi(une_loi(4, 1.0 - 1e-7, 0.2), s) / au_un, 1.0, 1e-6) << s;
    EXPECT_NEAR(moment_loi(une_loi(4, 1.0 + 1e-7, 0.2), s) / au_un, 1.0, 1e-6) << s;
  }
  for (const double alpha : {0.4, 1.0, 1.5, 2.0}) {
    const loi l = une_loi(4, alpha, 0.3, 2.0);
    EXPECT_NEAR(moment_loi(l, 1.0), 1.0, 1e-15) << alpha;
    EXPECT_EQ(normalisation(l).L, 0.0);
    EXPECT_NEAR(normalisation(l).K, -l.densite * (moment_loi(l, 2.0) - 1.0), 1e-15);
    EXPECT_EQ(std::isinf(moment_loi(l, -0.5)), alpha < 2.0) << alpha;
    for (const double s : {0.5, 2.0}) {
      const double h = 1e-5;
      const double difference = (moment_loi(l, s + h) - moment_loi(l, s - h)) / (2 * h);
      EXPECT_NEAR(derivee_moment_loi(l, s), difference, 1e-6 * std::max(1.0, std::fabs(difference)))
          << alpha << " s=" << s;
    }
  }
  // The disc's Kn(q) = d·(E[W^q] - 1): C1 = d·C.
  const double C1 = 0.1, alpha = 1.5;
  for (const double d : {1e2, 1e4}) {
    const modele_cascade m = un_modele(une_loi(4, alpha, C1 / d, d), 2);
    EXPECT_NEAR(gamma_ordre(m, 1.0), C1, 1e-12);
    for (const double q : {0.5, 2.0, 3.0}) {
      const double universel = C1 * (std::pow(q, alpha) - q) / (alpha - 1.0);
      EXPECT_NEAR(K_normalise(m, q), universel, universel * universel / d) << "d " << d << ", q " << q;
    }
  }
  const theorie t = calculer_theorie(un_modele(une_loi(4, 1.2, 0.05, 3.0), 2), 0.01, {2.0}, 1.0,
                                     domaine_theorie{});
  EXPECT_EQ(t.alpha, 1.2);
}

// The footprint area of each motif class against a Monte Carlo of the oracle's kernel:
// random angles and random offsets in the support, the covered fraction within four
// standard errors sqrt(a(1 - a)/n).
TEST(Theorie, AiresDesEmpreintesContreMonteCarlo) {
  struct cas {
    const char* nom;
    int32_t motif, angle;
    std::vector<double> x, y;
    ellipse e;
  };
  const std::vector<double> losange_x{0.3, 0.0, -0.3, 0.0, 0.3}, losange_y{0.0, 0.3, 0.0, -0.3, 0.0};
  const std::vector<double> triangle_x{-0.45, 0.45, 0.1}, triangle_y{-0.4, -0.2, 0.45};
  const std::vector<double> grand_x{-0.6, 0.6, 0.6, -0.6}, grand_y{-0.2, -0.2, 0.2, 0.2};
  const cas table[] = {
      {"carre fixe", 1, 0, {}, {}, {}},
      {"carre tourne", 1, 1, {}, {}, {}},
      {"disque", 2, 0, {}, {}, {}},
      {"ellipse dans le support", 7, 0, {}, {}, {0.4, 0.3, 0.7}},
      {"ellipse coupee", 7, 0, {}, {}, {0.7, 0.5, 0.3}},
      {"ellipse coupee tournee", 7, 1, {}, {}, {0.7, 0.5, 0.0}},
      {"triangle", 5, 0, triangle_x, triangle_y, {}},
      {"triangle tourne", 5, 1, triangle_x, triangle_y, {}},
      {"rectangle coupe tourne", 5, 1, grand_x, grand_y, {}},
      {"spline", 6, 0, losange_x, losange_y, {}},
      {"spline tournee", 6, 1, losange_x, losange_y, {}},
  };
  std::mt19937_64 alea(20261218);
  std::uniform_real_distribution<double> u(-0.5, 0.5), angle(0.0, 2 * pi);
  for (const cas& c : table) {
    motif_theorie f;
    f.motif = essai::motif(c.motif);
    f.angle = c.angle;
    f.x = c.x;
    f.y = c.y;
    f.ellipse_motif = c.e;
    const double aire = aire_empreinte(f);

    oracle::formes formes;
    if (c.motif == 5 || c.motif == 6) formes.contours.push_back({c.x, c.y, c.motif, c.angle == 1});
    if (c.motif == 7) formes.ellipses.push_back({c.e.demi_grand_axe, c.e.distance_foyer, c.e.angle_ellipse});
    const int angles = 400, points = 500;
    long couverts = 0;
    for (int k = 0; k < angles; ++k) {
      tirage t{};
      t.r = 1.0;
      t.W = 2.0;
      t.theta = angle(alea);
      t.motif = static_cast<uint8_t>(c.motif);
      t.angle = static_cast<uint8_t>(c.angle);
      t.code_noyau = static_cast<int16_t>(code_noyau_de(essai::motif(c.motif), c.angle));
      const oracle::impulsion p = oracle::preparer(t, formes);
      for (int j = 0; j < points; ++j) couverts += oracle::effet_noeud(p, formes, u(alea), u(alea)).couvre;
    }
    const double n = double(angles) * points, fraction = couverts / n;
    const double erreur_type = std::sqrt(aire * (1 - aire) / n);
    EXPECT_NEAR(fraction, aire, 4 * erreur_type + 1e-12) << c.nom;
  }
  // The closed forms themselves.
  motif_theorie carre;
  carre.motif = motif_impulsion::carre;
  EXPECT_EQ(aire_empreinte(carre), 1.0);
  motif_theorie disque;
  disque.motif = motif_impulsion::disque;
  EXPECT_DOUBLE_EQ(aire_empreinte(disque), pi / 4);
  // Outlines reaching far beyond the support (found by the fuzzer: the column range
  // overflowed int): the area is that of the part inside, here the whole support.
  for (int motif : {5, 6}) {
    for (int angle : {0, 1}) {
      motif_theorie grand;
      grand.motif = essai::motif(motif);
      grand.angle = angle;
      grand.x = {-1e93, 1e93, 1e93, -1e93, -1e93};
      grand.y = {-1e93, -1e93, 1e93, 1e93, -1e93};
      const double aire = aire_empreinte(grand);
      EXPECT_TRUE(aire >= 0.0 && aire <= 1.0) << motif << " " << angle << " " << aire;
    }
  }
}

// The shaper integral J(q) = ∫(E[W^(q·p)] - 1) against a midpoint quadrature over the
// nodes of a fine grid, p read from the oracle's kernels (its term ln(W)·p). The
// integrands vanish at the disc's edge, so the quadrature error is O(h²) inside and
// O(h·perimeter·max|M - 1|) from the edge cells: 0.01 relative at h = 1/800 bounds both.
TEST(Theorie, IntegralesDesShapersContreQuadrature) {
  struct cas {
    const char* nom;
    int32_t motif;
    std::vector<double> profil;
    loi l;
    double q;
  };
  const cas table[] = {
      {"cos carre, log-normale", 3, {}, une_loi(1, -0.05, 0.1), 2.0},
      {"cos carre, puissance", 3, {}, une_loi(2, 0.5, 0), 1.5},
      {"exponentielle, log-normale", 4, {}, une_loi(1, 0.1, 0.3), -1.0},
      {"exponentielle, constante nulle", 4, {}, une_loi(3, 0.0, 0), 0.1},
      {"profil, puissance", 8, {0.0, 1.0, 0.5, 0.0}, une_loi(2, 1.0, 0), 2.0},
      {"profil negatif, log-normale", 8, {1.0, -0.5, 0.0}, une_loi(1, 0.0, 0.2), 3.0},
  };
  for (const cas& c : table) {
    modele_cascade m = un_modele(c.l, c.motif);
    m.forme.profil = c.profil;
    oracle::formes formes;
    formes.profils.push_back(c.profil.empty() ? std::vector<double>{1.0, 0.0} : c.profil);
    tirage t{};
    t.r = 1.0;
    t.W = std::exp(1.0);  // ln W = 1: the oracle's term is the profile itself
    t.motif = static_cast<uint8_t>(c.motif);
    t.code_noyau = static_cast<int16_t>(c.motif);
    const oracle::impulsion p = oracle::preparer(t, formes);
    const loi l = loi_des_shapers(c.l);
    const int n = 800;
    const double h = 1.0 / n;
    double somme = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const oracle::effet e = oracle::effet_noeud(p, formes, -0.5 + (i + 0.5) * h, -0.5 + (j + 0.5) * h);
        if (e.couvre) somme += moment_loi(l, c.q * e.valeur) - 1.0;
      }
    const double J = integrale_empreinte(m, c.q);
    EXPECT_NEAR(somme * h * h, J, 0.01 * std::fabs(J)) << c.nom;
    // The derivative in q against a centred difference.
    const double dq = 1e-4;
    const double difference = (integrale_empreinte(m, c.q + dq) - integrale_empreinte(m, c.q - dq)) / (2 * dq);
    EXPECT_NEAR(derivee_integrale_empreinte(m, c.q), difference, 1e-6 * std::max(1.0, std::fabs(difference)))
        << c.nom;
  }
  // A flat profile of 1 is the disc.
  modele_cascade plat = un_modele(une_loi(1, -0.1, 0.2), 8);
  plat.forme.profil = {1.0, 1.0};
  EXPECT_NEAR(integrale_empreinte(plat, 2.0), integrale_empreinte(un_modele(plat.l, 2), 2.0), 1e-12);
}

// K(q) is the scaling exponent of the exact moments: their log slope between two small
// r_min on a large domain (N·p near its limit) meets K(q) to the order of p.
TEST(Theorie, KEstLaPenteDesMomentsExacts) {
  struct cas {
    modele_cascade m;
    double q;
  };
  modele_cascade profil = un_modele(une_loi(2, 0.5, 0, 0.8), 8);
  profil.forme.profil = {1.0, 0.3, 0.0};
  const cas table[] = {
      {un_modele(une_loi(1, -0.05, 0.1, 1.0), 2), 2.0}, {un_modele(une_loi(2, 0.5, 0, 2.0), 1, 0), 2.5},
      {un_modele(une_loi(3, 0.6, 0, 1.0), 1, 1), 1.0},  {un_modele(une_loi(1, 0.0, 0.2, 1.0), 3), -1.0},
      {profil, 2.0},
  };
  for (const cas& c : table) {
    const double r1 = 1e-3, r2 = 1e-4, cote = 1e4;
    const double pente = (std::log(moment_exact(c.m, r2, cote, cote, c.q)) -
                          std::log(moment_exact(c.m, r1, cote, cote, c.q))) /
                         std::log(r1 / r2);
    EXPECT_NEAR(pente, K_champ(c.m, c.q), 1e-5 * std::max(1.0, std::fabs(K_champ(c.m, c.q))));
  }
  // The disc and the shapers keep K(1) = 0; the square leaves (lambda - d)(E[W] - 1).
  const loi l = une_loi(1, -0.1, 0.3, 1.5);
  EXPECT_NEAR(K_champ(un_modele(l, 2), 1.0), 0.0, 1e-14);
  EXPECT_NEAR(K_champ(un_modele(l, 4), 1.0), K_champ(un_modele(l, 4), 1.0) - K_normalise(un_modele(l, 4), 1.0), 1e-14);
  const modele_cascade carre = un_modele(l, 1);
  EXPECT_NEAR(K_champ(carre, 1.0), (lambda_couverture(carre) - l.densite) * (moment_loi(l, 1.0) - 1.0), 1e-14);
  EXPECT_NEAR(lambda_couverture(carre), 4.0 / pi * l.densite, 1e-14);
  EXPECT_NEAR(lambda_couverture(un_modele(l, 2)), l.densite, 1e-14);
}

// The orders and the codimension against their defining equations: c(gamma(q)) is the
// Legendre transform max over q' of (q'·gamma - Kn(q')), q_D solves Kn = 2(q - 1) and q_s
// solves c = 2 + D_s.
TEST(Theorie, OrdresEtCodimensionContreLeursEquations) {
  modele_cascade modeles[] = {
      un_modele(une_loi(1, -0.05, 0.1, 1.0), 2), un_modele(une_loi(2, 0.8, 0, 1.0), 1, 1),
      un_modele(une_loi(1, 0.0, 0.3, 1.0), 3)};
  for (modele_cascade& m : modeles) {
    preparer_modele(m);
    for (double q : {0.5, 1.5, 3.0}) {
      const double gamma = gamma_ordre(m, q);
      // The objective is concave in q': a coarse search, then a fine one around its best.
      const auto objectif = [&](double qq) { return qq * gamma - K_normalise(m, qq); };
      double meilleur = -1.0;
      for (int k = 0; k <= 600; ++k)
        if (objectif(-1.0 + k * 1e-2) > objectif(meilleur)) meilleur = -1.0 + k * 1e-2;
      double bas = meilleur - 1e-2, haut = meilleur + 1e-2;
      while (haut - bas > 1e-9) {
        const double a = bas + (haut - bas) / 3, b = haut - (haut - bas) / 3;
        if (objectif(a) < objectif(b))
          bas = a;
        else
          haut = b;
      }
      const double maximum = objectif(0.5 * (bas + haut));
      EXPECT_NEAR(codimension_ordre(m, q), maximum, 1e-6) << q;
    }
    const double qD = q_divergence(m);
    ASSERT_TRUE(std::isfinite(qD));
    EXPECT_GT(qD, 1.0);
    EXPECT_NEAR(K_normalise(m, qD), 2.0 * (qD - 1.0), 1e-9);
    const double r_min = 0.01, n = 400.0;
    const double qs = q_echantillonnage(m, r_min, n);
    EXPECT_NEAR(codimension_ordre(m, qs), 2.0 + std::log(n) / std::log(1 / r_min), 1e-9);
  }
  // Law 3 grows linearly in q: no divergence when lambda(1 - W0) < 2, and an order 1 when
  // Kn'(1) >= 2 already.
  EXPECT_TRUE(std::isinf(q_divergence(un_modele(une_loi(3, 0.5, 0, 1.0), 2))));
  EXPECT_EQ(q_divergence(un_modele(une_loi(1, 0.0, 2.0, 3.0), 2)), 1.0);
  // The zoom factor is the plain product's mean: r_min^(L - K(1)), r_min^L for the disc.
  const modele_cascade disque = un_modele(une_loi(3, 0.6, 0, 1.0), 2);
  EXPECT_NEAR(facteur_zoom(disque, 0.01), std::pow(0.01, normalisation(disque.l).L), 1e-12);
}

namespace {

using hote_local::tableau;

std::vector<tableau> entrees_simulation(double type_loi, std::vector<double> parametres, double motif,
                                        double angle, tableau forme, std::vector<double> q = {}) {
  std::vector<tableau> e;
  for (double v : {4.0, 3.0, 0.01, 0.05, type_loi}) e.push_back(hote_local::scalaire(v));
  e.push_back(hote_local::ligne(parametres));
  e.push_back(hote_local::scalaire(motif));
  e.push_back(hote_local::scalaire(angle));
  e.push_back(std::move(forme));
  if (!q.empty()) e.push_back(hote_local::ligne(q));
  return e;
}

}  // namespace

// The plug-in gives the core's values in its documented order, and its zone-list form
// gives one row per zone with the limit moments.
TEST(Theorie, SortiesDuPlugin) {
  hote_local::module m("theorie_cascade");
  const std::vector<double> q{0.5, 2.0};
  const std::vector<tableau> e = entrees_simulation(1, {-0.05, 0.1, 1.0}, 4, 0, hote_local::doubles(0, 0), q);
  const hote_local::resultat r = outils_test::appeler_sans_erreur(m, 10, pointeurs(e));
  ASSERT_EQ(r.sorties.size(), 10u);
  modele_cascade modele = un_modele(une_loi(1, -0.05, 0.1, 1.0), 4);
  const theorie t = calculer_theorie(modele, 0.01, q, 12.0, domaine_theorie{true, 4.0, 3.0});
  const auto v = [&](int k) { return hote_local::valeurs(r.sorties[k].get()); };
  EXPECT_EQ(v(0), t.K);
  EXPECT_EQ(v(1), std::vector<double>{t.lambda});
  EXPECT_EQ(v(2), t.moments);
  EXPECT_EQ(v(3), std::vector<double>{t.qD});
  EXPECT_EQ(v(4), std::vector<double>{t.qs});  // n_echantillons = x_max·y_max by default
  EXPECT_EQ(v(5), t.gamma);
  EXPECT_EQ(v(6), t.c);
  EXPECT_EQ(v(7), (std::vector<double>{2.0, t.C1}));
  EXPECT_EQ(v(8), (std::vector<double>{t.L, t.K_convergence}));
  EXPECT_EQ(v(9), std::vector<double>{t.facteur_zoom});

  // The zone list of a simulation: one zone, the same law and motif.
  hote_local::module simulation("simuler_cascade");
  std::vector<tableau> es = entrees_simulation(2, {0.5, 0, 1.0}, 8, 0, hote_local::ligne({1.0, 0.2, 0.0}));
  es.resize(9);
  const hote_local::resultat rs = outils_test::appeler_sans_erreur(simulation, 3, pointeurs(es));
  const tableau r_min = hote_local::scalaire(0.002), ordres = hote_local::ligne(q);
  const hote_local::resultat rz =
      outils_test::appeler_sans_erreur(m, 10, {rs.sorties[2].get(), r_min.get(), ordres.get()});
  modele_cascade profil = un_modele(une_loi(2, 0.5, 0, 1.0), 8);
  profil.forme.profil = {1.0, 0.2, 0.0};
  const theorie tz = calculer_theorie(profil, 0.002, q, 1.0, domaine_theorie{});
  EXPECT_EQ(hote_local::valeurs(rz.sorties[0].get()), tz.K);
  EXPECT_EQ(hote_local::valeurs(rz.sorties[2].get()),
            (std::vector<double>{std::pow(0.002, -tz.K[0]), std::pow(0.002, -tz.K[1])}));
  EXPECT_EQ(hote_local::valeurs(rz.sorties[9].get()), std::vector<double>{tz.facteur_zoom});
  EXPECT_TRUE(std::isnan(hote_local::valeurs(rz.sorties[7].get())[0]));  // alpha: law 2
}

// With H: xi(q) = q·H - Kn(q) and beta = 1 + 2H - Kn(2) against the disc's closed form
// Kn(q) = densite·(exp(sigma2·q(q - 1)/2) - 1) of law 1 with mu = -sigma2/2; the
// increments' exponents NaN outside 0 < H < 1; the first ten outputs as without H, and
// the zone-list form taking H as its fifth input.
TEST(Theorie, ExposantsAvecH) {
  hote_local::module m("theorie_cascade");
  const std::vector<double> q{0.5, 1.0, 2.0, 3.0};
  const double sigma2 = 0.1, densite = 1.5;
  const auto Kn = [&](double o) { return densite * (std::exp(sigma2 * o * (o - 1.0) / 2.0) - 1.0); };
  std::vector<tableau> sans_H = entrees_simulation(1, {-sigma2 / 2, sigma2, densite}, 2, 0,
                                                   hote_local::doubles(0, 0), q);
  sans_H.push_back(hote_local::scalaire(12.0));
  const hote_local::resultat r0 = outils_test::appeler_sans_erreur(m, 13, pointeurs(sans_H));
  for (double H : {-0.6, 0.0, 0.3, 0.6}) {
    std::vector<tableau> e = entrees_simulation(1, {-sigma2 / 2, sigma2, densite}, 2, 0,
                                                hote_local::doubles(0, 0), q);
    e.push_back(hote_local::scalaire(12.0));
    e.push_back(hote_local::scalaire(H));
    const hote_local::resultat r = outils_test::appeler_sans_erreur(m, 13, pointeurs(e));
    ASSERT_EQ(r.sorties.size(), 13u);
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(hote_local::valeurs(r.sorties[k].get()), hote_local::valeurs(r0.sorties[k].get())) << k;
    const std::vector<double> xi = hote_local::valeurs(r.sorties[10].get());
    const std::vector<double> haar = hote_local::valeurs(r.sorties[12].get());
    ASSERT_EQ(xi.size(), q.size());
    ASSERT_EQ(haar.size(), q.size());
    for (std::size_t k = 0; k < q.size(); ++k) {
      EXPECT_NEAR(haar[k], q[k] * H - Kn(q[k]), 1e-13) << H << " " << q[k];
      if (H > 0.0)
        EXPECT_EQ(xi[k], haar[k]);
      else
        EXPECT_TRUE(std::isnan(xi[k]));
    }
    EXPECT_NEAR(hote_local::valeurs(r.sorties[11].get())[0], 1.0 + 2.0 * H - Kn(2.0), 1e-13);
  }
  // The zone list of a square-motif simulation (Kn differs from K there): its fifth input H.
  hote_local::module simulation("simuler_cascade");
  std::vector<tableau> es = entrees_simulation(3, {0.6, 0, 1.0}, 1, 0, hote_local::doubles(0, 0));
  const hote_local::resultat rs = outils_test::appeler_sans_erreur(simulation, 3, pointeurs(es));
  const tableau r_min = hote_local::scalaire(0.01), ordres = hote_local::ligne(q),
                n = hote_local::scalaire(1.0), H = hote_local::scalaire(0.4);
  const hote_local::resultat rz =
      outils_test::appeler_sans_erreur(m, 13, {rs.sorties[2].get(), r_min.get(), ordres.get(), n.get(), H.get()});
  const modele_cascade carre = un_modele(une_loi(3, 0.6, 0, 1.0), 1);
  const std::vector<double> xi = hote_local::valeurs(rz.sorties[10].get());
  for (std::size_t k = 0; k < q.size(); ++k)
    EXPECT_NEAR(xi[k], q[k] * 0.4 - K_normalise(carre, q[k]), 1e-13);
  EXPECT_NE(K_normalise(carre, 2.0), K_champ(carre, 2.0));
}

TEST(Theorie, RefusDuPlugin) {
  hote_local::module m("theorie_cascade");
  struct cas {
    int nlhs;
    std::vector<tableau> entrees;
    std::string message;
  };
  const auto sim = [](int indice, tableau remplacant) {
    std::vector<tableau> e = entrees_simulation(1, {0, 0.1, 1}, 2, 0, hote_local::doubles(0, 0));
    if (indice < static_cast<int>(e.size()))
      e[indice] = std::move(remplacant);
    else
      e.push_back(std::move(remplacant));
    return e;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<cas> table;
  table.push_back({1, {}, "Il faut deux a cinq arguments (liste de zones) ou neuf a douze arguments en entree !"});
  table.push_back({14, sim(0, hote_local::scalaire(4)), "Il faut au plus treize arguments en sortie !"});
  table.push_back({1, sim(0, hote_local::scalaire(inf)), "x_max et y_max doivent etre finis !"});
  table.push_back({1, sim(2, hote_local::scalaire(1.0)), "r_min doit etre strictement inferieur a 1 !"});
  table.push_back({1, sim(3, hote_local::scalaire(nan)), "dx doit etre un scalaire strictement positif !"});
  table.push_back({1, sim(4, hote_local::scalaire(5)), "Loi inconnue !"});
  table.push_back({1, sim(5, hote_local::ligne({0, -1, 1})), "Le parametre sigma2 doit etre positif !"});
  table.push_back({1, sim(5, hote_local::ligne({inf, 0.1, 1})), "Le parametre mu doit etre fini !"});
  table.push_back({1, sim(5, hote_local::ligne({0, nan, 1})), "Le parametre sigma2 doit etre fini !"});
  table.push_back({1, sim(5, hote_local::ligne({0, 0.1, inf})), "La densite doit etre finie !"});
  table.push_back({1, entrees_simulation(4, {2.5, 0.1, 1}, 2, 0, hote_local::doubles(0, 0)),
                   "Le parametre alpha doit etre strictement positif et inferieur ou egal a 2 !"});
  table.push_back({1, entrees_simulation(4, {1.5, inf, 1}, 2, 0, hote_local::doubles(0, 0)),
                   "Le parametre C doit etre fini !"});
  table.push_back({1, sim(6, hote_local::scalaire(9)), "type de motif inconnu !"});
  table.push_back({1, sim(7, hote_local::scalaire(2)), "angle doit etre egal a 0 ou 1 !"});
  {
    std::vector<tableau> e = entrees_simulation(1, {0, 0.1, 1}, 6, 0, hote_local::doubles(3, 2));
    table.push_back({1, std::move(e), "La matrice des points de la forme est invalide !"});
  }
  {
    std::vector<tableau> e = entrees_simulation(1, {0, 0.1, 1}, 8, 0, hote_local::ligne({1, nan}));
    table.push_back({1, std::move(e), "Les points du shaper doivent etre finis !"});
  }
  table.push_back({1, sim(9, hote_local::doubles(0, 0)), "q doit etre un vecteur non vide d'ordres finis !"});
  table.push_back({1, sim(9, hote_local::ligne({1, nan})), "q doit etre un vecteur non vide d'ordres finis !"});
  table.push_back({1, sim(9, hote_local::doubles(2, 2)), "q doit etre un vecteur non vide d'ordres finis !"});
  {
    std::vector<tableau> e = sim(9, hote_local::ligne({1, 2}));
    e.push_back(hote_local::scalaire(0.5));
    table.push_back({1, std::move(e), "n_echantillons doit etre un scalaire fini superieur ou egal a 1 !"});
  }
  for (const tableau& H : {hote_local::scalaire(1.0), hote_local::scalaire(-1.0), hote_local::scalaire(nan),
                           hote_local::ligne({0.1, 0.2})}) {
    std::vector<tableau> e = sim(9, hote_local::ligne({1, 2}));
    e.push_back(hote_local::scalaire(4));
    e.push_back(hote_local::copie(H.get()));
    table.push_back({1, std::move(e), "H doit etre dans ]-1, 1[ !"});
  }
  {
    std::vector<tableau> e;
    e.push_back(hote_local::colonne({1, 2, 3}));
    e.push_back(hote_local::scalaire(0.01));
    table.push_back({1, std::move(e), "La liste des zones doit etre un vecteur ligne reel de doubles !"});
  }
  {
    std::vector<tableau> e;
    e.push_back(hote_local::ligne({1, 2, 3}));
    e.push_back(hote_local::scalaire(0.01));
    table.push_back({1, std::move(e),
                     "La liste des zones est invalide : les blocs de zones ne remplissent pas exactement la liste !"});
  }
  for (cas& c : table) {
    SCOPED_TRACE(c.message);
    outils_test::attendre_refus(m, c.nlhs, pointeurs(c.entrees), c.message);
  }
  const hote_local::resultat r = m.appeler(1, {});
  EXPECT_EQ(r.identifiant, "cascade:theorie_cascade");
}
