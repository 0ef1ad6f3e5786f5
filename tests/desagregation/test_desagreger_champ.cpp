// desagreger_champ through our host and its core: refusals in order with nothing
// created; the small-scale field is the seeded window's; block means per mode; zero and
// NaN cells; stacks; the lisse rule against a direct recomputation; seams; the same
// bytes on every path, thread count and vector form; the fitted law's call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analyse/estimateurs.h"
#include "desagreger_champ/desagregation_plugin.h"
#include "desagregation/desagregation.h"
#include "hote/environnement_essai.h"
#include "hote_local.h"
#include "parallele/portee_essai.h"

using namespace hote_local;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// One call's inputs, as named fields; entrees() builds the arrays, the optional ones
// up to the last one set.
struct appel_desagregation {
  std::size_t ny = 3, nx = 4, T = 1;
  std::vector<double> C;  // ny·nx·T, column by column
  double D = 1.0, facteur = 4;
  double type_loi = 1;
  std::vector<double> parametres = {-0.05, 0.1, 1.0};
  double motif = 2, angle = 0;
  double graine = 7;
  int optionnelles = 0;     // how many of conservation, poids, r_max are given
  std::string conservation;  // empty: []
  std::vector<double> poids;
  double r_max = 0.0;  // 0: []

  std::vector<double> champ() const {
    if (!C.empty()) return C;
    std::vector<double> c(ny * nx * T);
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = 0.5 + std::fmod(0.37 * static_cast<double>(k * k + 3), 2.0);
    return c;
  }
  std::vector<tableau> entrees() const {
    std::vector<tableau> e;
    e.push_back(T == 1 ? doubles(ny, nx, champ()) : pile_doubles(ny, nx, T, champ()));
    e.push_back(scalaire(D));
    e.push_back(scalaire(facteur));
    e.push_back(scalaire(type_loi));
    e.push_back(parametres.empty() ? doubles(0, 0) : ligne(parametres));
    e.push_back(scalaire(motif));
    e.push_back(scalaire(angle));
    e.push_back(doubles(0, 0));
    e.push_back(scalaire(graine));
    if (optionnelles >= 1) e.push_back(conservation.empty() ? doubles(0, 0) : texte(conservation));
    if (optionnelles >= 2)
      e.push_back(poids.empty() ? doubles(0, 0)
                                : doubles(ny * static_cast<std::size_t>(facteur),
                                          nx * static_cast<std::size_t>(facteur), poids));
    if (optionnelles >= 3) e.push_back(r_max > 0.0 ? scalaire(r_max) : doubles(0, 0));
    return e;
  }
  // A character row as our host stores it: two bytes a character.
  static tableau texte(const std::string& s) {
    tableau t = de_classe(mxCHAR_CLASS, 1, s.size());
    auto* o = static_cast<uint16_t*>(mxGetData(t.get()));
    for (std::size_t k = 0; k < s.size(); ++k) o[k] = static_cast<uint16_t>(s[k]);
    return t;
  }
};

resultat appeler(const appel_desagregation& a, int nlhs = 1) {
  const module m("desagreger_champ");
  const std::vector<tableau> e = a.entrees();
  return m.appeler(nlhs, pointeurs(e));
}

std::vector<double> champ_de(const appel_desagregation& a) {
  const resultat r = appeler(a);
  EXPECT_FALSE(r.erreur) << r.message;
  if (r.erreur) return {};
  return valeurs(r.sorties[0].get());
}

// The means of the facteur × facteur blocks of time t of F.
std::vector<double> moyennes_blocs(const std::vector<double>& F, std::size_t ny, std::size_t nx,
                                   std::size_t f, std::size_t t = 0) {
  const std::size_t nyf = ny * f, nxf = nx * f;
  std::vector<double> m(ny * nx, 0.0);
  for (std::size_t I = 0; I < nxf; ++I)
    for (std::size_t J = 0; J < nyf; ++J) m[(I / f) * ny + J / f] += F[t * nyf * nxf + I * nyf + J];
  for (double& v : m) v /= static_cast<double>(f * f);
  return m;
}

// The seam statistic: the mean squared jump between neighbouring fine cells across
// coarse-cell borders over that inside cells, both directions.
double rapport_coutures(const double* F, std::size_t nyf, std::size_t nxf, std::size_t f) {
  double bord = 0.0, dedans = 0.0;
  std::size_t n_bord = 0, n_dedans = 0;
  auto ajouter = [&](bool au_bord, double a, double b) {
    const double s = (a - b) * (a - b);
    if (au_bord) { bord += s; ++n_bord; } else { dedans += s; ++n_dedans; }
  };
  for (std::size_t I = 0; I < nxf; ++I)
    for (std::size_t J = 0; J < nyf; ++J) {
      if (J + 1 < nyf) ajouter((J + 1) % f == 0, F[I * nyf + J], F[I * nyf + J + 1]);
      if (I + 1 < nxf) ajouter((I + 1) % f == 0, F[I * nyf + J], F[(I + 1) * nyf + J]);
    }
  return (bord / static_cast<double>(n_bord)) / (dedans / static_cast<double>(n_dedans));
}

}  // namespace

TEST(DesagregerChamp, RefusDansLOrdreSansRienCreer) {
  struct cas {
    const char* nom;
    std::function<void(appel_desagregation&)> modifier;
    std::function<void(std::vector<tableau>&)> remplacer;  // after the arrays are made
    std::string message;
    int nlhs = 1;
  };
  const std::vector<cas> tous = {
      {"three outputs", nullptr, nullptr, "Il faut un ou deux arguments en sortie !", 3},
      {"eight inputs", nullptr, [](std::vector<tableau>& e) { e.pop_back(); },
       "Il faut de neuf a douze arguments en entree !"},
      {"C complex", nullptr, [](std::vector<tableau>& e) { e[0] = de_classe(mxDOUBLE_CLASS, 3, 4, true); },
       "C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !"},
      {"C int32", nullptr, [](std::vector<tableau>& e) { e[0] = entiers32(3, 4); },
       "C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !"},
      {"C empty", nullptr, [](std::vector<tableau>& e) { e[0] = doubles(0, 0); },
       "C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !"},
      {"C infinite", [](appel_desagregation& a) { a.C = std::vector<double>(12, 1.0); a.C[5] = INFINITY; },
       nullptr, "Les valeurs de C doivent etre finies (NaN marque une cellule manquante) !"},
      {"C negative (after a NaN)",
       [](appel_desagregation& a) { a.C = std::vector<double>(12, 1.0); a.C[2] = NaN; a.C[7] = -1e-300; },
       nullptr, "Les valeurs de C doivent etre positives ou nulles !"},
      {"D zero", [](appel_desagregation& a) { a.D = 0; }, nullptr, "D doit etre un scalaire fini strictement positif !"},
      {"D infinite", [](appel_desagregation& a) { a.D = INFINITY; }, nullptr,
       "D doit etre un scalaire fini strictement positif !"},
      {"facteur 1", [](appel_desagregation& a) { a.facteur = 1; }, nullptr, "facteur doit etre un entier de 2 a 65536 !"},
      {"facteur 2.5", [](appel_desagregation& a) { a.facteur = 2.5; }, nullptr, "facteur doit etre un entier de 2 a 65536 !"},
      {"law 9", [](appel_desagregation& a) { a.type_loi = 9; }, nullptr, "Loi inconnue !"},
      {"law 9 to be fitted", [](appel_desagregation& a) { a.type_loi = 9; a.parametres.clear(); }, nullptr,
       "Loi inconnue !"},
      {"two law parameters", [](appel_desagregation& a) { a.parametres = {0, 1}; }, nullptr,
       "Mauvais nombre de parametres de loi !"},
      {"sigma2 negative", [](appel_desagregation& a) { a.parametres = {0, -1, 1}; }, nullptr,
       "Le parametre sigma2 doit etre positif !"},
      {"motif 9", [](appel_desagregation& a) { a.motif = 9; }, nullptr, "type de motif inconnu !"},
      {"seed negative", [](appel_desagregation& a) { a.graine = -1; }, nullptr,
       "graine doit etre un entier de 0 a 4294967295 !"},
      {"unknown mode", [](appel_desagregation& a) { a.optionnelles = 1; a.conservation = "cellules"; }, nullptr,
       "conservation doit valoir 'cellule', 'lisse' ou 'globale' (ou 1, 2 ou 3) !"},
      {"mode 4", nullptr, [](std::vector<tableau>& e) { e.push_back(scalaire(4)); },
       "conservation doit valoir 'cellule', 'lisse' ou 'globale' (ou 1, 2 ou 3) !"},
      {"weights of the wrong size", nullptr,
       [](std::vector<tableau>& e) { e.push_back(doubles(0, 0)); e.push_back(doubles(12, 15)); },
       "poids doit etre une matrice (ny*facteur) x (nx*facteur) de doubles, ou [] !"},
      {"a NaN weight", nullptr,
       [](std::vector<tableau>& e) {
         e.push_back(doubles(0, 0));
         std::vector<double> p(12 * 16, 1.0);
         p[100] = NaN;
         e.push_back(doubles(12, 16, p));
       },
       "Les valeurs de poids doivent etre finies, positives ou nulles !"},
      {"r_max at the fine side", [](appel_desagregation& a) { a.optionnelles = 3; a.r_max = 0.25; }, nullptr,
       "r_max doit etre un scalaire fini strictement superieur a D/facteur !"},
      {"too many candidates", [](appel_desagregation& a) { a.parametres = {-0.05, 0.1, 1e6}; }, nullptr,
       "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !"},
      {"fit over too few sides", [](appel_desagregation& a) { a.parametres.clear(); a.ny = 1; a.nx = 1; }, nullptr,
       "Trop peu d'echelles grossieres pour ajuster la loi : il faut au moins deux cotes de boites de 1 a "
       "r_max/(4*D) cellules dans C !"},
  };
  for (const cas& c : tous) {
    appel_desagregation a;
    if (c.modifier) c.modifier(a);
    std::vector<tableau> e = a.entrees();
    if (c.remplacer) c.remplacer(e);
    const module m("desagreger_champ");
    const resultat r = m.appeler(c.nlhs, pointeurs(e));
    EXPECT_TRUE(r.erreur) << c.nom;
    EXPECT_EQ(r.message, c.message) << c.nom;
    EXPECT_EQ(r.identifiant, "cascade:desagreger_champ") << c.nom;
    for (const tableau& s : r.sorties) EXPECT_FALSE(s) << c.nom;
    EXPECT_EQ(r.tableaux_liberes, 0u) << c.nom;
  }
}

// The small scales are the field of the seeded window of the fine grid in units of
// r_max, byte for byte, for the first time and for a later time's mixed seed: for each
// law (law 1's polar pairs, law 2's word a draw, laws 3 and 4), a turned square, a disc
// and a shaper.
TEST(DesagregerChamp, PetitesEchellesDeLaFenetreGrainee) {
  struct loi_motif {
    double type_loi;
    std::vector<double> parametres;
    double motif, angle;
  };
  const std::vector<loi_motif> lois = {{2, {0.4, 0, 2.0}, 1, 1}, {1, {-0.3, 0.6, 1.5}, 2, 0},
                                       {3, {0.6, 0, 1.0}, 3, 0}, {4, {1.6, 0.05, 1.0}, 2, 0}};
  cascade::portee_appel portee(essai::reglage_par_defaut());
  const module fenetre("simuler_fenetre");
  for (const loi_motif& l : lois) {
    appel_desagregation a;
    a.ny = 2; a.nx = 3; a.T = 2; a.facteur = 8; a.optionnelles = 3; a.r_max = 16;
    a.type_loi = l.type_loi; a.parametres = l.parametres; a.motif = l.motif; a.angle = l.angle;
    const std::vector<tableau> e = a.entrees();
    std::vector<cascade::hote::vue_entree> vues;
    for (const tableau& t : e) vues.push_back(vue(t.get()));
    cascade::desagreger_champ::demande_plugin d;
    ASSERT_EQ(cascade::desagreger_champ::valider_entrees(1, static_cast<int>(vues.size()), vues.data(), d), nullptr);
    const cascade::demande_desagregation& r = d.desagregation;
    cascade::formes_simulation formes;
    cascade::preparer_formes(r.simulation, formes);
    for (std::size_t t = 0; t < 2; ++t) {
      std::vector<double> F0(r.grille.cellules_fines());
      cascade::champ_fin(portee, r, formes, t, F0.data());
      // 24 × 16 fine cells of side 1/8, in units of 16: dx = 1/128 exactly.
      auto fen = ligne({1, 1, 24, 16});
      auto graine = scalaire(cascade::graine_du_temps(7, t));
      auto x_max = scalaire(23.0 / 128), y_max = scalaire(15.0 / 128), pas = scalaire(1.0 / 128);
      auto loi = scalaire(l.type_loi), parametres = ligne(l.parametres), motif = scalaire(l.motif),
           angle = scalaire(l.angle);
      const resultat w = fenetre.appeler(3, {fen.get(), graine.get(), x_max.get(), y_max.get(), pas.get(),
                                             pas.get(), loi.get(), parametres.get(), motif.get(), angle.get()});
      ASSERT_FALSE(w.erreur) << w.message;
      const std::vector<double> S = valeurs(w.sorties[0].get());
      ASSERT_EQ(S.size(), F0.size());
      EXPECT_EQ(std::memcmp(S.data(), F0.data(), S.size() * sizeof(double)), 0)
          << "law " << l.type_loi << ", motif " << l.motif << ", time " << t;
    }
  }
  EXPECT_NE(cascade::graine_du_temps(7, 1), cascade::graine_du_temps(8, 1));
  EXPECT_NE(cascade::graine_du_temps(7, 1), cascade::graine_du_temps(7, 2));
}

// Every mode: dry cells give zeros, missing ones NaN; 'cellule' keeps every block mean
// to rounding and 'globale' the whole mean, for the laws and motifs of the table, with
// weights and without.
TEST(DesagregerChamp, MoyennesParMode) {
  struct loi_motif {
    double type_loi;
    std::vector<double> parametres;
    double motif, angle;
  };
  const std::vector<loi_motif> lois = {
      {1, {-0.05, 0.1, 1.0}, 2, 0}, {1, {-0.3, 0.6, 1.5}, 1, 1},  // strongly intermittent
      {2, {0.5, 0, 1.0}, 1, 0},     {3, {0.6, 0, 1.0}, 3, 0}, {3, {0.0, 0, 0.3}, 2, 0},  // dry pulses
      {4, {1.6, 0.05, 1.0}, 2, 0}};
  for (const loi_motif& l : lois)
    for (const char* mode : {"cellule", "lisse", "globale"})
      for (bool avec_poids : {false, true}) {
        appel_desagregation a;
        a.ny = 5; a.nx = 6; a.facteur = 8;
        a.type_loi = l.type_loi; a.parametres = l.parametres; a.motif = l.motif; a.angle = l.angle;
        a.C = a.champ();
        a.C[3] = 0.0; a.C[4] = 0.0; a.C[10] = NaN; a.C[17] = 40.0;  // a strong contrast
        a.optionnelles = 2; a.conservation = mode;
        if (avec_poids) {
          a.poids.resize(40 * 48);
          for (std::size_t k = 0; k < a.poids.size(); ++k) a.poids[k] = 0.5 + static_cast<double>(k % 7) / 6.0;
        }
        const std::string nom = std::string(mode) + " law " + std::to_string(l.type_loi) +
                                " motif " + std::to_string(l.motif) + (avec_poids ? " weighted" : "");
        const std::vector<double> F = champ_de(a);
        ASSERT_EQ(F.size(), 40u * 48u) << nom;
        const std::vector<double> m = moyennes_blocs(F, 5, 6, 8);
        double somme_C = 0.0, somme_F = 0.0;
        for (std::size_t b = 0; b < m.size(); ++b) {
          if (std::isnan(a.C[b])) { EXPECT_TRUE(std::isnan(m[b])) << nom << " cell " << b; continue; }
          if (a.C[b] == 0.0) { EXPECT_EQ(m[b], 0.0) << nom << " cell " << b; continue; }
          somme_C += a.C[b];
          somme_F += m[b];
          if (std::string(mode) == "cellule") {
            EXPECT_NEAR(m[b] / a.C[b], 1.0, 1e-13) << nom << " cell " << b;
          }
        }
        for (std::size_t I = 0; I < 48; ++I)
          for (std::size_t J = 0; J < 40; ++J) {
            const double c = a.C[(I / 8) * 5 + J / 8], v = F[I * 40 + J];
            if (std::isnan(c)) {
              EXPECT_TRUE(std::isnan(v)) << nom;
            } else if (c == 0.0) {
              EXPECT_EQ(v, 0.0) << nom;
            } else {
              EXPECT_TRUE(v >= 0.0 && std::isfinite(v)) << nom;
            }
          }
        if (std::string(mode) != "lisse") {
          EXPECT_NEAR(somme_F / somme_C, 1.0, 1e-13) << nom;
        }
      }
}

// A stack gives a stack: each time keeps its own means, has its own draws, and the
// first time is the call of the first time alone.
TEST(DesagregerChamp, PileDeTemps) {
  appel_desagregation pile;
  pile.ny = 3; pile.nx = 4; pile.T = 3; pile.facteur = 4;
  const resultat r = appeler(pile);
  ASSERT_FALSE(r.erreur) << r.message;
  const mxArray* F = r.sorties[0].get();
  ASSERT_EQ(mxGetM(F), 12u);
  ASSERT_EQ(mxGetN(F), 16u * 3u);  // our host gives a stack as its matrix of pages side by side
  const std::vector<double> v = valeurs(F), C = pile.champ();
  for (std::size_t t = 0; t < 3; ++t) {
    const std::vector<double> m = moyennes_blocs(v, 3, 4, 4, t);
    for (std::size_t b = 0; b < 12; ++b) EXPECT_NEAR(m[b] / C[t * 12 + b], 1.0, 1e-13) << t;
  }
  appel_desagregation seul = pile;
  seul.T = 1;
  seul.C = std::vector<double>(C.begin(), C.begin() + 12);
  const std::vector<double> premier = champ_de(seul);
  ASSERT_EQ(premier.size(), 192u);
  EXPECT_EQ(std::memcmp(premier.data(), v.data(), 192 * sizeof(double)), 0);
  // The second time with the first time's coarse values differs: its own draws.
  appel_desagregation deux = pile;
  deux.C = C;
  std::copy(C.begin(), C.begin() + 12, deux.C.begin() + 12);
  const std::vector<double> w = champ_de(deux);
  EXPECT_NE(std::memcmp(w.data(), w.data() + 192, 192 * sizeof(double)), 0);
}

// 'lisse' is its stated rule: F0z · (K*Cz)/(K*F0z), recomputed here box by box from the
// same F0 with a 2-D sum, for an even and an odd factor.
TEST(DesagregerChamp, RegleLisse) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  for (int f : {4, 5}) {
    cascade::grille_desagregation g;
    g.ny = 3; g.nx = 4; g.facteur = f;
    const std::size_t nyf = g.lignes_fines(), nxf = g.colonnes_fines();
    std::vector<double> C = {1.0, 2.0, 0.0, 3.0, NaN, 0.5, 4.0, 1.0, 2.0, 0.25, 1.0, 6.0};
    std::vector<double> F0(nyf * nxf);
    for (std::size_t k = 0; k < F0.size(); ++k) F0[k] = 0.2 + std::fmod(0.61 * static_cast<double>(k), 1.7);
    std::vector<double> F = F0;
    cascade::conserver(portee, g, cascade::mode_conservation::lisse, C.data(), nullptr, F.data());
    const long demi = f / 2;
    auto poids_prise = [&](long o) { return (f % 2 == 0 && (o == -demi || o == demi)) ? 0.5 : 1.0; };
    auto cellule = [&](std::size_t I, std::size_t J) { return C[(I / f) * g.ny + J / f]; };
    for (std::size_t I = 0; I < nxf; ++I)
      for (std::size_t J = 0; J < nyf; ++J) {
        const double c = cellule(I, J);
        if (std::isnan(c)) { EXPECT_TRUE(std::isnan(F[I * nyf + J])); continue; }
        if (c == 0.0) { EXPECT_EQ(F[I * nyf + J], 0.0); continue; }
        double num = 0.0, den = 0.0;
        for (long ox = -demi; ox <= demi; ++ox)
          for (long oy = -demi; oy <= demi; ++oy) {
            const long II = static_cast<long>(I) + ox, JJ = static_cast<long>(J) + oy;
            if (II < 0 || JJ < 0 || II >= static_cast<long>(nxf) || JJ >= static_cast<long>(nyf)) continue;
            const double w = poids_prise(ox) * poids_prise(oy);
            const double cc = cellule(II, JJ);
            if (std::isnan(cc)) continue;
            num += w * cc;
            if (cc > 0.0) den += w * F0[II * nyf + JJ];
          }
        EXPECT_NEAR(F[I * nyf + J], F0[I * nyf + J] * num / den, 1e-12 * F[I * nyf + J]) << f;
      }
  }
}

// 'cellule' on a flat F0 (the correction alone) for a rough coarse field (neighbours up
// to some twenty times apart): block means to rounding, positive, and smooth across the
// borders where dividing by blocks jumps: along every fine row and column the
// correction's logarithm is one quadratic a cell (the spline's pieces), and the
// quadratics through the three fine cells on either side of a border meet there with
// the same value and the same slope, to the rounding of the last factor; a seam breaks
// the value, and a kink, as a piecewise linear correction has at the centres, the pieces.
// At facteur 8, and at 3 and 20, whose cells the iterations' exponentials cut into
// other runs.
TEST(DesagregerChamp, CelluleSansCouture) {
  for (const std::size_t f : {std::size_t{8}, std::size_t{3}, std::size_t{20}}) {
    SCOPED_TRACE(f);
    cascade::portee_appel portee(essai::reglage_par_defaut());
    cascade::grille_desagregation g;
    g.ny = 12; g.nx = 12; g.facteur = static_cast<int32_t>(f);
    const std::size_t nyf = g.lignes_fines(), nxf = g.colonnes_fines();
    std::vector<double> C(144);
    for (std::size_t k = 0; k < C.size(); ++k)
      C[k] = std::exp(1.5 * std::sin(0.7 * static_cast<double>(k)) + std::cos(1.3 * static_cast<double>(k * k)));
    std::vector<double> F(nyf * nxf, 1.0);
    cascade::conserver(portee, g, cascade::mode_conservation::cellule, C.data(), nullptr, F.data());
    const std::vector<double> m = moyennes_blocs(F, 12, 12, f);
    for (std::size_t b = 0; b < 144; ++b) EXPECT_NEAR(m[b] / C[b], 1.0, 1e-13);
    for (double v : F) EXPECT_GT(v, 0.0);
    std::vector<double> par_blocs(nyf * nxf);
    for (std::size_t I = 0; I < nxf; ++I)
      for (std::size_t J = 0; J < nyf; ++J) par_blocs[I * nyf + J] = C[(I / f) * 12 + J / f];
    EXPECT_GT(rapport_coutures(par_blocs.data(), nyf, nxf, f), 1e6);
    // x: the 2f log values of a row or column over two neighbouring cells, the border
    // between x[f - 1] and x[f]; l(k) = x[k + f - 8], so that the border is between l(7)
    // and l(8).
    double pente_max = 0.0, ecart_valeur = 0.0, ecart_pente = 0.0, ecart_piece = 0.0;
    auto comparer = [&](const double* x) {
      auto l = [&](std::size_t k) { return x[k + f - 8]; };  // k from 5
      // The quadratic through x[5..7] and through x[8..10] at the border, 1.5 steps from
      // their middles: value and slope.
      const double g2 = l(5) - 2.0 * l(6) + l(7), d2 = l(8) - 2.0 * l(9) + l(10);
      const double g_valeur = l(6) + 0.75 * (l(7) - l(5)) + 1.125 * g2;
      const double d_valeur = l(9) - 0.75 * (l(10) - l(8)) + 1.125 * d2;
      const double g_pente = 0.5 * (l(7) - l(5)) + 1.5 * g2, d_pente = 0.5 * (l(10) - l(8)) - 1.5 * d2;
      pente_max = std::max(pente_max, std::fabs(g_pente));
      ecart_valeur = std::max(ecart_valeur, std::fabs(g_valeur - d_valeur));
      ecart_pente = std::max(ecart_pente, std::fabs(g_pente - d_pente));
      // One quadratic a cell: the same second difference over each whole cell.
      for (std::size_t o = 0; o + 2 < f; ++o)
        ecart_piece = std::max({ecart_piece, std::fabs(x[o] - 2.0 * x[o + 1] + x[o + 2] - g2),
                                std::fabs(x[o + f] - 2.0 * x[o + f + 1] + x[o + f + 2] - d2)});
    };
    std::vector<double> x(2 * f);
    for (std::size_t I = 0; I < nxf; ++I)
      for (std::size_t J = 0; J + 2 * f <= nyf; J += f) {
        for (std::size_t o = 0; o < 2 * f; ++o) x[o] = std::log(F[I * nyf + J + o]);
        comparer(x.data());
      }
    for (std::size_t I = 0; I + 2 * f <= nxf; I += f)
      for (std::size_t J = 0; J < nyf; ++J) {
        for (std::size_t o = 0; o < 2 * f; ++o) x[o] = std::log(F[(I + o) * nyf + J]);
        comparer(x.data());
      }
    EXPECT_GT(pente_max, 0.1);
    EXPECT_LT(ecart_valeur, 1e-10);
    EXPECT_LT(ecart_pente, 1e-10);
    EXPECT_LT(ecart_piece, 1e-10);
  }
}

// Members of 'cellule' and 'lisse' show no seam: the statistic of the ensemble is 1
// within four standard errors (of the members' spread), as for any field whose law does
// not see the coarse grid, at facteur 8 and, for 'cellule', at facteur 4; the same small-scale fields divided by their block means (times C) are more
// than four standard errors above 1.
TEST(DesagregerChamp, CouturesDEnsemble) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  appel_desagregation a;
  a.ny = 8; a.nx = 8; a.facteur = 8; a.parametres = {-0.1, 0.2, 1.0};
  a.C = a.champ();
  a.optionnelles = 1;
  const std::size_t n = 24;
  for (const char* mode : {"cellule", "lisse"}) {
    a.conservation = mode;
    std::vector<double> rapports;
    for (std::size_t k = 0; k < n; ++k) {
      a.graine = 100 + static_cast<double>(k);
      const std::vector<double> F = champ_de(a);
      ASSERT_EQ(F.size(), 64u * 64u);
      rapports.push_back(rapport_coutures(F.data(), 64, 64, 8));
    }
    const cascade::moyenne_erreur me = cascade::moyenne_et_erreur(rapports);
    EXPECT_NEAR(me.moyenne, 1.0, 4.0 * me.erreur) << mode << " " << me.moyenne << " +- " << me.erreur;
  }
  // 'cellule' at facteur 4 on 32 x 32 cells, where a correction whose variation gathers
  // near the cells' centres (a piecewise-linear one gives about 0.87) shows.
  {
    appel_desagregation b = a;
    b.ny = 32; b.nx = 32; b.facteur = 4; b.C.clear(); b.C = b.champ(); b.conservation = "cellule";
    std::vector<double> rapports;
    for (std::size_t k = 0; k < n; ++k) {
      b.graine = 300 + static_cast<double>(k);
      const std::vector<double> F = champ_de(b);
      ASSERT_EQ(F.size(), 128u * 128u);
      rapports.push_back(rapport_coutures(F.data(), 128, 128, 4));
    }
    const cascade::moyenne_erreur me = cascade::moyenne_et_erreur(rapports);
    EXPECT_NEAR(me.moyenne, 1.0, 4.0 * me.erreur) << "facteur 4 " << me.moyenne << " +- " << me.erreur;
  }
  // The block division, from the plug-in's own small-scale fields.
  std::vector<double> rapports;
  for (std::size_t k = 0; k < n; ++k) {
    a.graine = 100 + static_cast<double>(k);
    const std::vector<tableau> e = a.entrees();
    std::vector<cascade::hote::vue_entree> vues;
    for (const tableau& t : e) vues.push_back(vue(t.get()));
    cascade::desagreger_champ::demande_plugin d;
    ASSERT_EQ(cascade::desagreger_champ::valider_entrees(1, static_cast<int>(vues.size()), vues.data(), d), nullptr);
    cascade::formes_simulation formes;
    cascade::preparer_formes(d.desagregation.simulation, formes);
    std::vector<double> S(64 * 64);
    cascade::champ_fin(portee, d.desagregation, formes, 0, S.data());
    const std::vector<double> m = moyennes_blocs(S, 8, 8, 8);
    for (std::size_t I = 0; I < 64; ++I)
      for (std::size_t J = 0; J < 64; ++J) {
        const std::size_t b = (I / 8) * 8 + J / 8;
        S[I * 64 + J] = S[I * 64 + J] / m[b] * a.C[b];
      }
    rapports.push_back(rapport_coutures(S.data(), 64, 64, 8));
  }
  const cascade::moyenne_erreur me = cascade::moyenne_et_erreur(rapports);
  EXPECT_GT(me.moyenne - 1.0, 4.0 * me.erreur) << me.moyenne << " +- " << me.erreur;
}

// The same bytes on the plain path, at 1, 2, 3 threads and all cores, and on the base
// vector forms, for every mode and a stack.
TEST(DesagregerChamp, MemesOctetsSurChaqueChemin) {
  struct reglage {
    const char* chemin;
    const char* fils;
    const char* simd;
  };
  const reglage reglages[] = {{"parallele", "1", nullptr}, {"parallele", "2", nullptr},
                              {"parallele", "3", nullptr}, {nullptr, nullptr, nullptr},
                              {nullptr, nullptr, "base"}, {"simple", nullptr, "base"}};
  for (const char* mode : {"cellule", "lisse", "globale"}) {
    appel_desagregation a;
    a.ny = 6; a.nx = 5; a.T = 2; a.facteur = 16; a.optionnelles = 1; a.conservation = mode;
    a.type_loi = 1; a.parametres = {-0.1, 0.2, 2.0}; a.motif = 2;
    a.C = a.champ();
    a.C[7] = 0.0; a.C[40] = NaN;
    std::vector<double> attendu;
    {
      const essai::variable_posee chemin("CASCADE_CHEMIN", "simple");
      attendu = champ_de(a);
    }
    ASSERT_EQ(attendu.size(), 96u * 80u * 2u);
    for (const reglage& r : reglages) {
      const essai::variable_posee chemin("CASCADE_CHEMIN", r.chemin), fils("CASCADE_THREADS", r.fils),
          simd("CASCADE_SIMD", r.simd);
      const std::vector<double> F = champ_de(a);
      ASSERT_EQ(F.size(), attendu.size());
      EXPECT_EQ(std::memcmp(F.data(), attendu.data(), F.size() * sizeof(double)), 0)
          << mode << " CASCADE_THREADS=" << (r.fils ? r.fils : "-") << " CASCADE_SIMD=" << (r.simd ? r.simd : "-");
    }
  }
}

// parametres_loi = []: the call is the call with the parameters the fit gives, which
// its second output returns, and the seed's bytes are those of that call.
TEST(DesagregerChamp, LoiAjusteeDepuisLeChampGrossier) {
  cascade::portee_appel portee(essai::reglage_par_defaut());
  appel_desagregation a;
  a.ny = 16; a.nx = 16; a.facteur = 4; a.optionnelles = 3; a.r_max = 32;
  a.C = a.champ();
  a.parametres.clear();
  const std::vector<tableau> e = a.entrees();
  std::vector<cascade::hote::vue_entree> vues;
  for (const tableau& t : e) vues.push_back(vue(t.get()));
  cascade::desagreger_champ::demande_plugin d;
  ASSERT_EQ(cascade::desagreger_champ::valider_entrees(1, static_cast<int>(vues.size()), vues.data(), d), nullptr);
  ASSERT_TRUE(d.ajuster);
  ASSERT_EQ(cascade::ajuster_depuis_grossier(portee, d.desagregation), nullptr);
  const cascade::loi& l = d.desagregation.simulation.loi;
  EXPECT_GT(l.b, 0.0);
  EXPECT_GT(l.densite, 0.0);
  const std::vector<double> ajuste = champ_de(a);
  const resultat deux = appeler(a, 2);
  ASSERT_FALSE(deux.erreur) << deux.message;
  EXPECT_EQ(valeurs(deux.sorties[1].get()), (std::vector<double>{l.a, l.b, l.densite}));
  a.parametres = {l.a, l.b, l.densite};
  const std::vector<double> donne = champ_de(a);
  ASSERT_EQ(ajuste.size(), donne.size());
  EXPECT_EQ(std::memcmp(ajuste.data(), donne.data(), ajuste.size() * sizeof(double)), 0);
}
