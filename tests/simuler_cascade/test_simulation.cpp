// Whole simulations through our host: the outputs, the random stream they consume, and
// the field recomputed node by node from the returned draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "oracle/champ_oracle.h"
#include "simulation_essai.h"
#include "tirages/constantes.h"

using namespace essai_simulation;
using hote_local::module;
using hote_local::resultat;
using cascade::tirage;

namespace {

const double pi_ = cascade::pi_decimal;

// Exponent L of the normalisation, from the law's moments: L·ln(1/r_min) is the mean
// log of the product of multipliers over a node's expected pulse count.
double exposant(const demande& d) {
  const double a = d.parametres[0], b = d.parametres[1], densite = d.parametres[2];
  switch (static_cast<int>(d.type_loi)) {
    case 1: return densite * (1.0 - std::exp(a + 0.5 * b));
    case 2: return 0.0;
    default: return densite * (1.0 - a);
  }
}

// The node's offset in the outline's own frame, undoing a clockwise turn by theta.
void repere_forme(const tirage& t, double dX, double dY, double& u, double& v) {
  u = dX / t.r;
  v = dY / t.r;
  if (t.angle) {
    const double c = std::cos(t.theta), s = std::sin(t.theta);
    const double u0 = u;
    u = u0 * c - v * s;
    v = u0 * s + v * c;
  }
}

const std::vector<double> profil_essai{0.0, 1.0, 0.5};

// Triangle (0, -0.3), (0.3, 0.3), (-0.3, 0.3): inside when below the top edge and above
// both slanted edges.
const std::vector<double> triangle{0.0, 0.3, -0.3, -0.3, 0.3, 0.3};

double ecart_triangle(const tirage& t, double dX, double dY) {
  double u, v;
  repere_forme(t, dX, dY, u, v);
  // Signed distances to the three edges' lines, negative inside.
  const double n = std::sqrt(5.0);
  const double e1 = (2 * u - v - 0.3) / n;   // edge (0,-0.3)-(0.3,0.3)
  const double e2 = (-2 * u - v - 0.3) / n;  // edge (-0.3,0.3)-(0,-0.3)
  const double e3 = v - 0.3;                 // top edge
  return std::max({e1, e2, e3}) * t.r;
}

// Twelve points on the circle of radius 0.3, closed: the spline stays within 1e-3 of it.
std::vector<double> cercle_ferme() {
  std::vector<double> x, y;
  for (int k = 0; k <= 12; ++k) {
    x.push_back(0.3 * std::cos(k * pi_ / 6));
    y.push_back(0.3 * std::sin(k * pi_ / 6));
  }
  x.back() = x.front();
  y.back() = y.front();
  x.insert(x.end(), y.begin(), y.end());
  return x;
}

// In outline units: the spline's departure from the circle needs a band of 0.01.
double ecart_cercle_spline(const tirage& t, double dX, double dY) {
  return std::hypot(dX, dY) / t.r - 0.3;
}

const double A = 0.45, C = 0.2, phi = 0.7;

using geometrie = std::function<double(const tirage&, const oracle::formes&, double, double)>;

struct cas_motif {
  const char* nom;
  double motif, angle, type_loi;
  std::vector<double> parametres;
  std::vector<double> forme;  // the ninth input, column by column
  std::size_t lignes;
  geometrie ecart = oracle::ecart_au_bord;
  double marge = 1e-7;  // nodes nearer the edge than this are left to rounding
};

std::vector<cas_motif> cas_motifs() {
  const geometrie triangle_ = [](const tirage& t, const oracle::formes&, double dX, double dY) {
    return ecart_triangle(t, dX, dY);
  };
  const geometrie spline_ = [](const tirage& t, const oracle::formes&, double dX, double dY) {
    return ecart_cercle_spline(t, dX, dY);
  };
  return {
      {"carre fixe, loi log-normale", 1, 0, 1, {-0.05, 0.1, 1.0}, {}, 0},
      {"carre tourne, puissance d'une uniforme", 1, 1, 2, {1.5, 0, 1.0}, {}, 0},
      {"disque, constante", 2, 0, 3, {0.8, 0, 1.0}, {}, 0},
      {"disque tourne, constante nulle", 2, 1, 3, {0.0, 0, 0.5}, {}, 0},
      {"shaper cosinus carre", 3, 0, 2, {1.0, 0, 1.0}, {}, 0},
      {"shaper exponentiel, log-normale", 4, 1, 1, {0.0, 0.3, 1.0}, {}, 0},
      {"shaper cosinus carre, W0 nul", 3, 0, 3, {0.0, 0, 1.0}, {}, 0},
      {"triangle tourne", 5, 1, 2, {1.0, 0, 1.0}, triangle, 3, triangle_},
      {"triangle fixe", 5, 0, 3, {0.6, 0, 1.0}, triangle, 3, triangle_},
      {"spline fixe", 6, 0, 2, {2.0, 0, 1.0}, cercle_ferme(), 13, spline_, 0.01},
      {"spline tournante", 6, 1, 3, {0.7, 0, 1.0}, cercle_ferme(), 13, spline_, 0.01},
      {"ellipse fixe", 7, 0, 2, {1.0, 0, 1.0}, {A, C, phi}, 1},
      {"ellipse tournante", 7, 1, 1, {0.0, 0.2, 1.0}, {A, C, phi}, 1},
      {"shaper quelconque", 8, 0, 2, {1.0, 0, 1.0}, profil_essai, profil_essai.size()},
  };
}

// The shape record of a one-motif simulation, from its ninth input as given.
oracle::formes formes_du_cas(const cas_motif& c) {
  oracle::formes f;
  const std::size_t n = c.lignes;
  if (c.motif == 5 || c.motif == 6)
    f.contours.push_back({std::vector<double>(c.forme.begin(), c.forme.begin() + n),
                          std::vector<double>(c.forme.begin() + n, c.forme.end()),
                          static_cast<int32_t>(c.motif), c.angle != 0});
  if (c.motif == 7) f.ellipses.push_back({c.forme[0], c.forme[1], c.forme[2]});
  if (c.motif == 8) f.profils.push_back(c.forme);
  return f;
}

}  // namespace

// Every node equals the independent recomputation divided by r_min^L, to the bit; and
// the recomputation's coverage agrees with each shape's geometry wherever a node is not
// too near a pulse's edge for rounding to decide.
TEST(SimulerCascade, ChampRecalculeDesTiragesPourChaqueMotif) {
  module m("simuler_cascade");
  uint32_t graine = 4242u;
  for (const cas_motif& c : cas_motifs()) {
    demande d;
    d.motif = c.motif;
    d.angle = c.angle;
    d.type_loi = c.type_loi;
    d.parametres = c.parametres;
    if (c.lignes) d.forme = hote_local::doubles(c.lignes, c.forme.size() / c.lignes, c.forme);
    const resultat r = appeler(m, d, 3, ++graine);
    ASSERT_FALSE(r.erreur) << c.nom << ": " << r.message;
    ASSERT_FALSE(r.exception_etrangere) << c.nom;
    const mxArray* champ = r.sorties[0].get();
    const int32_t nx = 31, ny = 21;
    ASSERT_EQ(mxGetN(champ), static_cast<std::size_t>(nx)) << c.nom;
    ASSERT_EQ(mxGetM(champ), static_cast<std::size_t>(ny)) << c.nom;
    const std::vector<double> Qr = hote_local::valeurs(champ);
    const std::vector<tirage> t = tirages_de(r.sorties[1].get());
    ASSERT_GT(t.size(), 50u) << c.nom;
    for (const tirage& p : t) {
      ASSERT_EQ(p.motif, c.motif) << c.nom;
      ASSERT_EQ(p.angle, c.angle) << c.nom;
      ASSERT_EQ(p.code_noyau, c.motif == 1 ? c.angle : c.motif) << c.nom;
      ASSERT_EQ(p.indice_zone, 0) << c.nom;
      ASSERT_EQ(p.indice_forme, 0) << c.nom;
      ASSERT_GE(p.r, d.r_min);
      ASSERT_LT(p.r, 1.0);
      ASSERT_GE(p.theta, 0.0);
      ASSERT_LT(p.theta, 2 * M_PI);
    }
    const oracle::formes f = formes_du_cas(c);
    const double q = std::pow(d.r_min, exposant(d));
    const std::vector<double> attendu = oracle::champ(t, f, nx, ny, d.dx);
    for (std::size_t k = 0; k < Qr.size(); ++k)
      ASSERT_EQ(Qr[k], attendu[k] / q) << c.nom << ", node (" << k / ny << ", " << k % ny << ")";

    int couverts = 0;
    for (const tirage& p : t) {
      const oracle::impulsion imp = oracle::preparer(p, f);
      const oracle::bornes b = oracle::bornes_noeuds(p, d.dx, nx, ny);
      for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
          const double dX = i * d.dx - p.x, dY = j * d.dx - p.y;
          const double ecart = c.ecart(p, f, dX, dY);
          if (!(std::fabs(ecart) > c.marge)) continue;
          const bool couvre =
              b.contient(i, j) && oracle::effet_noeud(imp, f, dX, dY).couvre;
          ASSERT_EQ(couvre, ecart < 0) << c.nom << ", node (" << i << ", " << j << ")";
          couverts += couvre;
        }
    }
    EXPECT_GT(couverts, 20) << c.nom;
  }
}

// Candidates take three uniforms each (x, y, size), then each kept pulse one angle
// uniform, then the law's values: recomputed here from the reference stream.
TEST(SimulerCascade, PositionsAnglesPuisMultiplieursDuFluxDeReference) {
  module m("simuler_cascade");
  for (double type_loi : {2.0, 1.0}) {
    demande d;
    d.type_loi = type_loi;
    d.parametres = type_loi == 2 ? std::vector<double>{0.8, 0, 1.3}
                                 : std::vector<double>{0.1, 0.4, 1.3};
    d.motif = 4;
    const uint32_t graine = 777u;
    const resultat r = appeler(m, d, 3, graine);
    ASSERT_FALSE(r.erreur) << r.message;
    const std::vector<tirage> t = tirages_de(r.sorties[1].get());

    const double c = 1.0 / (d.r_min * d.r_min) - 1.0;
    const int32_t N = static_cast<int32_t>(
        ((2.0 * d.parametres[2]) / pi_) * c * (d.x_max + 1.0) * (d.y_max + 1.0) + 0.5);
    std::mt19937 g(graine);
    std::vector<tirage> attendus;
    for (int32_t k = 0; k < N; ++k) {
      tirage p{};
      p.x = -0.5 + (d.x_max + 1.0) * uniforme(g);
      p.y = -0.5 + (d.y_max + 1.0) * uniforme(g);
      p.r = 1.0 / std::sqrt(1.0 / (d.r_min * d.r_min) - c * uniforme(g));
      // Kept when some node column and some node row lie within r/2 of the centre.
      bool colonne = false, rangee = false;
      for (int i = 0; i <= 30; ++i) colonne |= std::fabs(i * d.dx - p.x) <= p.r / 2;
      for (int j = 0; j <= 20; ++j) rangee |= std::fabs(j * d.dx - p.y) <= p.r / 2;
      if (colonne && rangee) attendus.push_back(p);
    }
    ASSERT_EQ(t.size(), attendus.size());
    ASSERT_GT(t.size(), 30u);
    for (std::size_t k = 0; k < t.size(); ++k) {
      EXPECT_EQ(t[k].x, attendus[k].x) << k;
      EXPECT_EQ(t[k].y, attendus[k].y) << k;
      EXPECT_EQ(t[k].r, attendus[k].r) << k;
      EXPECT_EQ(t[k].theta, uniforme(g) * cascade::deux_pi_decimal) << k;
    }
    if (type_loi == 2) {
      const double T = d.parametres[0];
      const double q = std::pow(T + 1.0, 1.0 / T);
      for (std::size_t k = 0; k < t.size(); ++k)
        EXPECT_EQ(t[k].W, std::pow(q * uniforme(g), T)) << k;
      continue;
    }
    // Log-normal: the Gaussian cache may hold a value from an earlier call of the
    // module; the stream's values then start one draw later.
    essai::gaussienne_reference gauss{g};
    std::vector<double> G;
    while (G.size() < t.size()) G.push_back(gauss());
    const double mu = d.parametres[0], e = std::sqrt(d.parametres[1]);
    const bool cache_vide = t[0].W == std::exp(mu + e * G[0]);
    for (std::size_t k = cache_vide ? 0 : 1; k < t.size(); ++k)
      EXPECT_EQ(t[k].W, std::exp(mu + e * G[cache_vide ? k : k - 1])) << k;
  }
}

TEST(SimulerCascade, CinqSortiesEtListeDeZones) {
  module m("simuler_cascade");
  demande d;
  d.x_max = 1.0;
  d.y_max = 0.5;
  d.dx = 0.1;
  d.motif = 3;
  const resultat r = appeler(m, d, 5, 99u);
  ASSERT_FALSE(r.erreur) << r.message;
  ASSERT_EQ(r.sorties.size(), 5u);
  for (const auto& s : r.sorties) {
    ASSERT_TRUE(mxIsDouble(s.get()));
    EXPECT_FALSE(mxIsComplex(s.get()));
  }
  EXPECT_EQ(mxGetM(r.sorties[0].get()), 6u);
  EXPECT_EQ(mxGetN(r.sorties[0].get()), 11u);
  EXPECT_EQ(mxGetM(r.sorties[1].get()), 6u);
  const std::size_t n = mxGetN(r.sorties[1].get());
  const std::vector<double> xs = hote_local::valeurs(r.sorties[3].get());
  const std::vector<double> ys = hote_local::valeurs(r.sorties[4].get());
  ASSERT_EQ(mxGetM(r.sorties[3].get()), 1u);
  ASSERT_EQ(xs.size(), 11u);
  ASSERT_EQ(mxGetM(r.sorties[4].get()), 1u);
  ASSERT_EQ(ys.size(), 6u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(xs[i], i * 0.1);
  EXPECT_EQ(xs[10], 1.0);  // the product, not the running sum 0.9999999999999999
  for (int j = 0; j < 6; ++j) EXPECT_EQ(ys[j], j * 0.1);

  // The one-zone list: header then one block with no outline and no shape data.
  const std::vector<double> liste = hote_local::valeurs(r.sorties[2].get());
  ASSERT_EQ(mxGetM(r.sorties[2].get()), 1u);
  ASSERT_EQ(liste.size(), 7u);
  unsigned char tete[8], bloc[8], motif[8];
  std::memcpy(tete, &liste[0], 8);
  std::memcpy(bloc, &liste[1], 8);
  std::memcpy(motif, &liste[2], 8);
  EXPECT_EQ(tete[0], 1);  // zones
  EXPECT_EQ(tete[1] | tete[2] | tete[3], 0);
  int32_t n_shapers, longueur, h;
  std::memcpy(&n_shapers, tete + 4, 4);
  EXPECT_EQ(static_cast<std::size_t>(n_shapers), n);  // every draw of motif 3 is a shaper
  std::memcpy(&longueur, bloc, 4);
  EXPECT_EQ(longueur, 6);
  EXPECT_EQ(bloc[4] | bloc[5], 0);
  EXPECT_EQ(static_cast<int8_t>(bloc[6]), -1);
  EXPECT_EQ(bloc[7], 0);
  EXPECT_EQ(motif[0], 3);
  EXPECT_EQ(motif[1], 0);
  std::memcpy(&h, motif + 4, 4);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(liste[3], 2.0);
  EXPECT_EQ(liste[4], 1.0);
  EXPECT_EQ(liste[5], 0.0);
  EXPECT_EQ(liste[6], 1.0);

  // Three outputs: the same field and draws, no node rows.
  const resultat trois = appeler(m, d, 3, 99u);
  ASSERT_EQ(trois.sorties.size(), 3u);
  EXPECT_EQ(hote_local::valeurs(trois.sorties[0].get()), hote_local::valeurs(r.sorties[0].get()));
  EXPECT_EQ(hote_local::valeurs(trois.sorties[1].get()), hote_local::valeurs(r.sorties[1].get()));
  EXPECT_EQ(trois.tableaux_liberes, 0u);
}

TEST(SimulerCascade, LongueursDeLaListeParMotif) {
  module m("simuler_cascade");
  struct cas_longueur {
    double motif;
    hote_local::tableau forme;
    std::size_t longueur;
    int formes, ellipses, profils;
  };
  std::vector<cas_longueur> cas;
  cas.push_back({2, nullptr, 7, 0, 0, 0});
  cas.push_back({5, hote_local::doubles(3, 2, triangle), 7 + 6, 1, 0, 0});
  cas.push_back({6, hote_local::doubles(13, 2, cercle_ferme()), 7 + 26, 1, 0, 0});
  cas.push_back({7, hote_local::ligne({A, C, phi, 5.0}), 7 + 3, 0, 1, 0});
  cas.push_back({8, hote_local::colonne(profil_essai), 7 + 3, 0, 0, 1});
  for (cas_longueur& c : cas) {
    demande d;
    d.motif = c.motif;
    d.forme = std::move(c.forme);
    const resultat r = appeler(m, d, 3, 5u);
    ASSERT_FALSE(r.erreur) << r.message;
    const std::vector<double> liste = hote_local::valeurs(r.sorties[2].get());
    ASSERT_EQ(liste.size(), c.longueur) << c.motif;
    unsigned char tete[8];
    std::memcpy(tete, &liste[0], 8);
    EXPECT_EQ(tete[1], c.formes) << c.motif;
    EXPECT_EQ(tete[2], c.ellipses) << c.motif;
    EXPECT_EQ(tete[3], c.profils) << c.motif;
    // The shape data as given (first three ellipse values; the profile samples).
    const std::vector<double> donnees(liste.begin() + 3, liste.begin() + 6);
    if (c.motif == 7) {
      EXPECT_EQ(donnees, (std::vector<double>{A, C, phi}));
    }
    if (c.motif == 8) {
      EXPECT_EQ(donnees, profil_essai);
    }
  }
}

// The spline outline is closed on the simulation's own copy: the zone list carries the
// closed outline, the caller's matrix is left as it was.
TEST(SimulerCascade, FermetureDuContourSurLaCopie) {
  module m("simuler_cascade");
  std::vector<double> points = cercle_ferme();
  points[12] = 0.31;        // last x differs from the first
  points[13 + 12] = 0.02;   // and last y too
  demande d;
  d.motif = 6;
  d.forme = hote_local::doubles(13, 2, points);
  const essai::graine_imposee g(8u);
  const std::vector<hote_local::tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const auto& t : e) p.push_back(t.get());
  const resultat r = m.appeler(3, p);
  ASSERT_FALSE(r.erreur) << r.message;
  EXPECT_EQ(hote_local::valeurs(e[8].get()), points);
  const std::vector<double> liste = hote_local::valeurs(r.sorties[2].get());
  ASSERT_EQ(liste.size(), 7u + 26u);
  std::vector<double> ferme = points;
  ferme[12] = ferme[0];
  ferme[13 + 12] = ferme[13];
  EXPECT_EQ(std::vector<double>(liste.begin() + 3, liste.begin() + 29), ferme);

  // A polygon's horizontal edges are tilted on the copy too, never in the caller's array.
  const std::vector<double> carre{-0.25, 0.25, 0.25, -0.25, -0.25, -0.25, 0.25, 0.25};
  demande polygone;
  polygone.motif = 5;
  polygone.forme = hote_local::doubles(4, 2, carre);
  const std::vector<hote_local::tableau> e2 = polygone.entrees();
  std::vector<const mxArray*> p2;
  for (const auto& t : e2) p2.push_back(t.get());
  const resultat r2 = m.appeler(3, p2);
  ASSERT_FALSE(r2.erreur) << r2.message;
  EXPECT_EQ(hote_local::valeurs(e2[8].get()), carre);
  const std::vector<double> liste2 = hote_local::valeurs(r2.sorties[2].get());
  ASSERT_EQ(liste2.size(), 7u + 8u);
  EXPECT_EQ(liste2[3 + 4], -0.25 - 1e-12);  // first point's y, lowered by its horizontal edge
}

TEST(SimulerCascade, AucuneImpulsionRetenue) {
  module m("simuler_cascade");
  demande d;
  d.type_loi = 3;
  d.parametres = {0.3, 0.0, 1e-6};  // N = trunc(0.00053 + 0.5) = 0
  const resultat r = appeler(m, d, 3, 1u);
  ASSERT_FALSE(r.erreur) << r.message;
  EXPECT_EQ(mxGetM(r.sorties[1].get()), 6u);
  EXPECT_EQ(mxGetN(r.sorties[1].get()), 0u);
  const double attendu = 1.0 / std::pow(0.1, 1e-6 * (1.0 - 0.3));
  for (double v : hote_local::valeurs(r.sorties[0].get())) EXPECT_EQ(v, attendu);
  const std::vector<double> liste = hote_local::valeurs(r.sorties[2].get());
  ASSERT_EQ(liste.size(), 7u);
}

TEST(SimulerCascade, MemeGraineMemesSorties) {
  module m("simuler_cascade");
  demande d;
  d.motif = 1;
  d.angle = 1;
  const resultat a = appeler(m, d, 3, 31u);
  const resultat b = appeler(m, d, 3, 31u);
  const resultat c = appeler(m, d, 3, 32u);
  ASSERT_FALSE(a.erreur || b.erreur || c.erreur);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(hote_local::valeurs(a.sorties[k].get()), hote_local::valeurs(b.sorties[k].get()));
  EXPECT_NE(hote_local::valeurs(a.sorties[1].get()), hote_local::valeurs(c.sorties[1].get()));
}

// x_max = y_max = 1 with dx = 0.3: four nodes a side, the last short of the edge.
TEST(SimulerCascade, GrilleAuPasQuiNeDivisePasLeDomaine) {
  module m("simuler_cascade");
  demande d;
  d.x_max = 1.0;
  d.y_max = 1.0;
  d.dx = 0.3;
  const resultat r = appeler(m, d, 5, 12u);
  ASSERT_FALSE(r.erreur) << r.message;
  EXPECT_EQ(mxGetM(r.sorties[0].get()), 4u);
  EXPECT_EQ(mxGetN(r.sorties[0].get()), 4u);
  const std::vector<double> attendu{0.0, 0.3, 2.0 * 0.3, 3.0 * 0.3};
  EXPECT_EQ(hote_local::valeurs(r.sorties[3].get()), attendu);
  EXPECT_EQ(hote_local::valeurs(r.sorties[4].get()), attendu);
}
