// A window of a simulation against the whole seeded simulation through our host: its
// field is the whole field's block byte for byte, its draws are the whole draw matrix's
// columns that reach it (same order, same bytes), its zone list is the whole list with
// its own shaper count, its rows are the whole rows' slices; a zoom of a frame inside
// it is the zoom of the whole; and every thread setting gives the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "parallele/portee_essai.h"
#include "fenetre/fenetre.h"
#include "hote/environnement_essai.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "parallele/parallele.h"
#include "simuler_cascade/simulation.h"
#include "simuler_cascade/requete_essai.h"
#include "simuler_cascade/simulation_essai.h"
#include "tirages/positions.h"
#include "zones/format_liste.h"

using namespace cascade;
using essai_simulation::demande;
using essai_simulation::deriver;
using essai_simulation::requete;
using essai_simulation::simulation_entiere;
using essai_simulation::simuler_entier;
using hote_local::tableau;

namespace {

struct simulation_fenetre {
  std::vector<double> Qr, Z, x, y;
  std::vector<tirage> T;
  std::vector<int32_t> rangs;
  int32_t n_total = 0;
};

simulation_fenetre calculer_fenetre(const parametres_simulation& p, uint32_t graine,
                                    const fenetre_grille& f,
                                    const reglage_calcul& reglage = essai::reglage_par_defaut()) {
  portee_appel portee(reglage);
  simulation_fenetre s;
  formes_simulation formes;
  preparer_formes(p, formes);
  tirages_fenetre t;
  tirer_fenetre(portee, p, graine, f, t);
  s.Qr.resize(static_cast<std::size_t>(f.nx) * f.ny);
  champ_fenetre(portee, p, formes, f, t, s.Qr.data());
  s.Z.resize(longueur_liste_fenetre(formes));
  ecrire_liste_fenetre(formes, t, s.Z.data());
  s.x.resize(f.nx);
  s.y.resize(f.ny);
  lignes_fenetre(p, f, s.x.data(), s.y.data());
  s.T = t.tirages;
  s.rangs = t.rangs;
  s.n_total = t.n_total;
  return s;
}

bool memes_octets(const void* a, const void* b, std::size_t octets) {
  return octets == 0 || std::memcmp(a, b, octets) == 0;
}

// Every part of the window against the whole simulation.
void comparer(const parametres_simulation& p, const simulation_entiere& e, const fenetre_grille& f,
              const simulation_fenetre& w, const std::string& cas) {
  const std::size_t ny = static_cast<std::size_t>(p.ny);
  ASSERT_EQ(e.Qr.size(), static_cast<std::size_t>(p.nx) * ny) << cas;
  for (int32_t c = 0; c < f.nx; ++c) {
    const double* entier = e.Qr.data() + static_cast<std::size_t>(f.i0 + c) * ny + f.j0;
    const double* bloc = w.Qr.data() + static_cast<std::size_t>(c) * f.ny;
    ASSERT_TRUE(memes_octets(entier, bloc, f.ny * sizeof(double))) << cas << ", column " << c;
  }

  // The whole call's draws whose node ranges on the whole grid meet the window.
  const tirage* tirages = tirages_de(e.T.data());
  const std::size_t n = e.T.size() / 6;
  ASSERT_EQ(static_cast<std::size_t>(w.n_total), n) << cas;
  std::vector<int32_t> rangs;
  for (std::size_t k = 0; k < n; ++k) {
    position_tiree q;
    ASSERT_TRUE(noeuds_couverts(tirages[k].x, tirages[k].y, tirages[k].r, p.nx, p.ny, p.dx, q));
    if (q.i_max >= f.i0 && q.i_min < f.i0 + f.nx && q.j_max >= f.j0 && q.j_min < f.j0 + f.ny)
      rangs.push_back(static_cast<int32_t>(k));
  }
  ASSERT_EQ(w.rangs, rangs) << cas;
  ASSERT_EQ(w.T.size(), rangs.size()) << cas;
  for (std::size_t k = 0; k < rangs.size(); ++k)
    ASSERT_TRUE(memes_octets(&w.T[k], &tirages[rangs[k]], sizeof(tirage))) << cas << ", draw " << k;

  // The whole list, with the window's shaper count.
  std::vector<double> Z = e.Z;
  ASSERT_FALSE(Z.empty()) << cas;
  const int32_t n_shapers =
      est_shaper(p.motif) ? static_cast<int32_t>(rangs.size()) : 0;
  format_liste::ecrire<int32_t>(Z.data(), format_liste::octet_n_shapers, n_shapers);
  ASSERT_EQ(w.Z.size(), Z.size()) << cas;
  EXPECT_TRUE(memes_octets(w.Z.data(), Z.data(), Z.size() * sizeof(double))) << cas;

  EXPECT_TRUE(memes_octets(w.x.data(), e.x.data() + f.i0, f.nx * sizeof(double))) << cas;
  EXPECT_TRUE(memes_octets(w.y.data(), e.y.data() + f.j0, f.ny * sizeof(double))) << cas;
}

// Windows of every kind on an nx × ny grid: inside, at the corners and edges, the whole
// grid, single nodes, one row and one column.
std::vector<fenetre_grille> fenetres_de(int32_t nx, int32_t ny) {
  return {{7, 5, 13, 9},  {0, 0, 6, 4},           {nx - 5, ny - 3, 5, 3}, {0, ny - 4, 9, 4},
          {0, 0, nx, ny}, {nx / 2, ny / 2, 1, 1}, {nx - 1, ny - 1, 1, 1}, {0, 0, 1, 1},
          {0, 3, nx, 1},  {nx - 1, 0, 1, ny}};
}

std::string nom_fenetre(const fenetre_grille& f) {
  return "window (" + std::to_string(f.i0) + ", " + std::to_string(f.j0) + ") " +
         std::to_string(f.nx) + " x " + std::to_string(f.ny);
}

struct cas_motif {
  double motif, angle;
  tableau forme;
};

std::vector<cas_motif> motifs() {
  std::vector<cas_motif> m;
  m.push_back({1, 1, {}});  // turned square
  m.push_back({2, 0, {}});
  m.push_back({3, 0, {}});  // squared-cosine shaper
  m.push_back({4, 1, {}});
  // A turned polygon and a spline whose last point differs from its first.
  m.push_back({5, 1, hote_local::doubles(4, 2, {-0.4, 0.4, 0.1, -0.4, -0.3, -0.2, 0.4, -0.3})});
  m.push_back(
      {6, 0, hote_local::doubles(5, 2, {0.0, 0.4, 0.0, -0.4, 0.01, -0.4, 0.0, 0.4, 0.0, -0.39})});
  m.push_back({7, 1, hote_local::ligne({0.4, 0.2, 0.7})});
  m.push_back({8, 0, hote_local::ligne({1.0, 0.3, 0.6, 0.0})});
  return m;
}

struct cas_loi {
  double type_loi;
  std::vector<double> parametres;
};

// Dense enough that the candidates and law 1's pairs span several blocks of the stream.
const cas_loi lois[] = {{1, {-0.05, 0.15, 30.0}}, {2, {0.7, 0.0, 30.0}}, {3, {0.95, 0.0, 30.0}},
                        {4, {1.5, 0.05, 30.0}}};

demande demande_de(const cas_loi& l, const cas_motif& m) {
  demande d;
  d.x_max = 1.5;
  d.y_max = 1.0;
  d.r_min = 0.05;
  d.dx = 0.03;
  d.type_loi = l.type_loi;
  d.parametres = l.parametres;
  d.motif = m.motif;
  d.angle = m.angle;
  if (m.forme) d.forme = hote_local::copie(m.forme.get());
  return d;
}

std::string nom_cas(const cas_loi& l, const cas_motif& m) {
  return "law " + std::to_string(static_cast<int>(l.type_loi)) + ", motif " +
         std::to_string(static_cast<int>(m.motif)) + ", angle " +
         std::to_string(static_cast<int>(m.angle));
}

}  // namespace

TEST(Fenetre, BlocsDeLaSimulationEntiere) {
  const uint32_t graine = 20261218u;
  for (const cas_loi& l : lois) {
    for (const cas_motif& m : motifs()) {
      const demande d = demande_de(l, m);
      const std::string cas = nom_cas(l, m);
      const simulation_entiere e = simuler_entier(d, graine);
      requete q;
      deriver(d, q);
      ASSERT_GT(q.p.N, 2 * static_cast<int32_t>(positions_marquees::candidats_par_bloc)) << cas;
      ASSERT_GT(e.T.size() / 6, 4u * 2496) << cas;  // law 1: several blocks of pairs
      for (const fenetre_grille& f : fenetres_de(q.p.nx, q.p.ny)) {
        ASSERT_TRUE(fenetre_valide(q.p, f)) << cas;
        comparer(q.p, e, f, calculer_fenetre(q.p, graine, f), cas + ", " + nom_fenetre(f));
      }
    }
  }
}

TEST(Fenetre, FenetresHorsDeLaGrilleRefusees) {
  requete q;
  deriver(demande_de(lois[1], motifs()[1]), q);
  const int32_t nx = q.p.nx, ny = q.p.ny;
  const fenetre_grille refusees[] = {{-1, 0, 2, 2}, {0, -1, 2, 2},     {0, 0, 0, 2},
                                     {0, 0, 2, 0},  {nx - 1, 0, 2, 1}, {0, ny - 1, 1, 2},
                                     {nx, 0, 1, 1}, {1, 1, nx, ny},    {0, 0, INT32_MAX, 1}};
  for (const fenetre_grille& f : refusees) EXPECT_FALSE(fenetre_valide(q.p, f)) << nom_fenetre(f);
  EXPECT_TRUE(fenetre_valide(q.p, {nx - 1, ny - 1, 1, 1}));
}

namespace {

class FenetreFils : public ::testing::Test {};

}  // namespace

// A dense cloud whose candidates and law 1 pairs take several rounds of blocks at every
// thread count: the plain path and 1 to 16 threads give the whole call's bytes.
TEST_F(FenetreFils, CheminSimpleEtFilsDonnentLaSimulationEntiere) {
  const uint32_t graine = 4242u;
  const cas_loi denses[] = {{1, {-0.01, 0.05, 1500.0}}, {2, {0.3, 0.0, 1500.0}},
                            {4, {0.8, 0.001, 1500.0}}};
  for (const cas_loi& l : denses) {
    const cas_motif m{2, 0, {}};
    const demande d = demande_de(l, m);
    const std::string cas = nom_cas(l, m);
    const simulation_entiere e = simuler_entier(d, graine);
    requete q;
    deriver(d, q);
    ASSERT_GT(q.p.N, 2 * 128 * static_cast<int32_t>(positions_marquees::candidats_par_bloc)) << cas;
    const fenetre_grille f{q.p.nx - 17, 3, 11, 9};
    const simulation_fenetre simple =
        calculer_fenetre(q.p, graine, f, essai::reglage(1, chemin_calcul::simple));
    // Its last draw takes a pair beyond a round of 128 blocks of 2496 pairs.
    ASSERT_GT(simple.rangs.back(), 2 * 128 * 2496) << cas;
    comparer(q.p, e, f, simple, cas + ", plain path");
    for (int32_t fils : {1, 2, 3, 7, 16}) {
      comparer(q.p, e, f, calculer_fenetre(q.p, graine, f, essai::reglage(fils)),
               cas + ", " + std::to_string(fils) + " threads");
    }
  }
}

namespace {

std::vector<std::vector<double>> zoomer(const hote_local::module& m,
                                        const std::vector<double>& cadre,
                                        const std::vector<double>& T,
                                        const std::vector<double>& Z) {
  const essai::graine_imposee g(77u);
  const tableau c = hote_local::ligne(cadre), dx = hote_local::scalaire(0.01);
  const tableau r = hote_local::scalaire(0.012), r_prec = hote_local::scalaire(0.05);
  const tableau t = hote_local::doubles(6, T.size() / 6, T), z = hote_local::ligne(Z);
  const hote_local::resultat res =
      m.appeler(5, {c.get(), dx.get(), r.get(), r_prec.get(), t.get(), z.get()});
  EXPECT_FALSE(res.erreur) << res.message;
  std::vector<std::vector<double>> sorties;
  for (const tableau& s : res.sorties) sorties.push_back(hote_local::valeurs(s.get()));
  return sorties;
}

}  // namespace

// A zoom of a frame inside a window, from the window's draws and list, gives the bytes
// of the same zoom of the whole simulation.
TEST(Fenetre, ZoomDansLaFenetreEgalZoomDuTout) {
  const uint32_t graine = 99u;
  const hote_local::module zoom("zoomer_cascade");
  std::vector<cas_motif> m = motifs();
  for (const cas_loi& l : lois) {
    for (const cas_motif* c : {&m[2], &m[4], &m[6]}) {  // a shaper, a turned polygon, an ellipse
      const demande d = demande_de(l, *c);
      const std::string cas = nom_cas(l, *c);
      const simulation_entiere e = simuler_entier(d, graine);
      requete q;
      deriver(d, q);
      const fenetre_grille f{10, 6, 20, 12};  // nodes x 0.3 .. 0.87, y 0.18 .. 0.51
      const simulation_fenetre w = calculer_fenetre(q.p, graine, f);
      std::vector<double> T(w.T.size() * 6);
      if (!T.empty()) std::memcpy(T.data(), w.T.data(), T.size() * sizeof(double));
      // Frames inside the window, the last one its very extent.
      const std::vector<std::vector<double>> cadres = {
          {0.36, 0.24, 0.3, 0.2}, {0.45, 0.3, 0.07, 0.05}, {0.3, 0.18, 0.57, 0.33}};
      for (const std::vector<double>& cadre : cadres) {
        const auto du_tout = zoomer(zoom, cadre, e.T, e.Z);
        const auto de_la_fenetre = zoomer(zoom, cadre, T, w.Z);
        ASSERT_EQ(du_tout.size(), 5u) << cas;
        ASSERT_EQ(de_la_fenetre.size(), 5u) << cas;
        ASSERT_GT(du_tout[1].size(), T.size() / 20) << cas;  // old draws kept
        for (std::size_t k = 0; k < 5; ++k) {
          ASSERT_EQ(de_la_fenetre[k].size(), du_tout[k].size()) << cas << ", output " << k;
          EXPECT_TRUE(memes_octets(de_la_fenetre[k].data(), du_tout[k].data(),
                                   du_tout[k].size() * sizeof(double)))
              << cas << ", output " << k;
        }
      }
    }
  }
}
