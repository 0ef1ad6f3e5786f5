// The field on column tiles and threads against the plain path, byte for byte: every
// kernel, fixed and turning outlines, odd tile widths, one-row and one-column grids,
// pulses covering the whole grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "parallele/portee_essai.h"
#include "tirages/constantes.h"
#include "champ/champ.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"
#include "modes_essai.h"

namespace cascade {
namespace {

// Four outlines (polygon fixed and turning, spline fixed and turning), two ellipses,
// two profiles, and pulses on an nx × ny grid.
struct scene {
  double dx = 0.05;
  int32_t nx, ny;
  std::vector<double> carre_x{-0.25, 0.3, 0.25, -0.2}, carre_y{-0.25, -0.2, 0.25, 0.25};
  std::vector<double> carre_x2 = carre_x, carre_y2 = carre_y;
  std::vector<double> losange_x{0.35, 0.1, -0.3, -0.1, 0.35}, losange_y{0.0, 0.3, 0.25, -0.35, 0.0};
  std::vector<forme> formes;
  std::vector<ellipse> ellipses{{0.4, 0.2, 0.5}, {0.5, 0.0, 0.0}};
  std::vector<double> profil_a{1.0, 0.5, 0.0}, profil_b{0.0, 1.0, 0.25, 0.0};
  std::vector<shaper> shapers;
  std::vector<position_tiree> positions;
  std::vector<tirage> tirages;
  int32_t n_shapers = 0;

  scene(int32_t colonnes, int32_t lignes) : nx(colonnes), ny(lignes) {
    formes.resize(4);
    auto preparer = [](forme& f, std::vector<double>& x, std::vector<double>& y, int32_t motif,
                       int32_t angle) {
      f.n_points = static_cast<int32_t>(x.size());
      f.x = x.data();
      f.y = y.data();
      parametres_formes(essai::motif(motif), angle, f);
    };
    preparer(formes[0], carre_x, carre_y, 5, 0);
    preparer(formes[1], carre_x2, carre_y2, 5, 1);
    preparer(formes[2], losange_x, losange_y, 6, 0);
    preparer(formes[3], losange_x, losange_y, 6, 1);
    shapers = {{3, profil_a.data()}, {4, profil_b.data()}};
  }

  // n pulses of the given codes in turn, centres over the grid and a little beyond,
  // sizes from two nodes to well over the grid; one multiplier in nine is 0 (never on a
  // pulse that covers the whole grid).
  void ajouter(const std::vector<int16_t>& codes, int32_t n, std::mt19937& gen, bool forme_tourne) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double largeur = (nx - 1) * dx, hauteur = (ny - 1) * dx;
    for (int32_t k = 0; k < n; ++k) {
      tirage t{};
      t.code_noyau = codes[static_cast<std::size_t>(k) % codes.size()];
      t.x = -0.2 + (largeur + 0.4) * u(gen);
      t.y = -0.2 + (hauteur + 0.4) * u(gen);
      const double choix = u(gen);
      t.r = choix < 0.1 ? 3.0 * (largeur + hauteur + 1.0) : dx * (2.0 + 30.0 * choix * choix);
      // A zero multiplier over the whole grid would zero every earlier difference.
      t.W = k % 9 == 4 && choix >= 0.1 ? 0.0 : 0.3 + 2.0 * u(gen);
      t.theta = cascade::deux_pi_decimal * u(gen);
      // Each code in turn sees both records and both angle flags.
      const int32_t tour = (k / static_cast<int32_t>(codes.size())) % 2;
      t.angle = static_cast<uint8_t>(tour);
      if (t.code_noyau == 5) t.indice_forme = static_cast<int16_t>(forme_tourne ? 1 : tour);
      if (t.code_noyau == 6) t.indice_forme = static_cast<int16_t>(forme_tourne ? 3 : 2 + tour);
      if (t.code_noyau == 7 || t.code_noyau == 8) t.indice_forme = static_cast<int16_t>(tour);
      position_tiree p{t.x, t.y, t.r, 0, 0, 0, 0};
      p.i_min = std::max(0, static_cast<int32_t>(std::ceil((t.x - t.r / 2) / dx)));
      p.i_max = std::min(nx - 1, static_cast<int32_t>(std::floor((t.x + t.r / 2) / dx)));
      p.j_min = std::max(0, static_cast<int32_t>(std::ceil((t.y - t.r / 2) / dx)));
      p.j_max = std::min(ny - 1, static_cast<int32_t>(std::floor((t.y + t.r / 2) / dx)));
      positions.push_back(p);
      tirages.push_back(t);
    }
  }

  // The field from a fresh copy of the outline records, which are returned in formes_fin.
  std::vector<double> champ(portee_appel& portee, int32_t largeur_tuile,
                            std::vector<forme>& formes_fin) const {
    formes_fin = formes;
    std::vector<double> Qr(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), -7.0);
    const int32_t n = static_cast<int32_t>(tirages.size());
    if (largeur_tuile == 0)
      calcul_Qr_simple(portee, dx, nx, ny, Qr.data(), formes_fin.data(), ellipses.data(), shapers.data(),
                       n_shapers, positions.data(), n, tirages.data());
    else
      calcul_Qr_tuiles(portee, dx, nx, ny, Qr.data(), formes_fin.data(), ellipses.data(), shapers.data(),
                       n_shapers, positions.data(), n, tirages.data(), largeur_tuile);
    return Qr;
  }
};

template <class T>
bool memes_octets(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// What a turning kernel leaves in an outline record: the last pulse's turn.
bool memes_formes(const std::vector<forme>& a, const std::vector<forme>& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!memes_octets(a[k].x_tourne, b[k].x_tourne) || !memes_octets(a[k].y_tourne, b[k].y_tourne) ||
        !memes_octets(a[k].aretes, b[k].aretes) || !memes_octets(a[k].coeffs_x, b[k].coeffs_x) ||
        !memes_octets(a[k].coeffs_y, b[k].coeffs_y))
      return false;
  return true;
}

struct cas_scene {
  const char* nom;
  std::vector<int16_t> shapers;    // codes of the leading shaper block
  std::vector<int16_t> autres;     // codes of the multiplicative draws
  bool forme_tourne;               // outline draws use the turning records only
};

const std::vector<cas_scene> scenes = {
    {"carre fixe", {}, {0}, false},
    {"carre tourne", {}, {1}, false},
    {"disque", {}, {2}, false},
    {"cos carre", {3}, {}, false},
    {"bosse exp", {4}, {}, false},
    {"profil", {8}, {}, false},
    {"polygones fixe et tournant", {}, {5}, false},
    {"polygone tournant", {}, {5}, true},
    {"splines fixe et tournante", {}, {6}, false},
    {"spline tournante", {}, {6}, true},
    {"ellipses, deux drapeaux d'angle", {}, {7}, false},
    {"shapers puis tous les multiplicatifs", {3, 4, 8}, {0, 1, 2, 5, 6, 7}, false},
};

class ChampTuiles : public ::testing::Test {
 protected:
  portee_appel defaut{essai::reglage_par_defaut()};
};

TEST_F(ChampTuiles, MemesOctetsQueLeCheminSimple) {
  struct grille_cas { int32_t nx, ny; };
  for (const grille_cas g : {grille_cas{37, 23}, grille_cas{41, 1}, grille_cas{1, 29}}) {
    for (const cas_scene& c : scenes) {
      scene s(g.nx, g.ny);
      std::mt19937 gen(17);
      s.ajouter(c.shapers.empty() ? c.autres : c.shapers, 70, gen, c.forme_tourne);
      if (!c.shapers.empty()) {
        s.n_shapers = static_cast<int32_t>(s.tirages.size());
        if (!c.autres.empty()) s.ajouter(c.autres, 90, gen, c.forme_tourne);
      }
      std::vector<forme> formes_simple, formes_tuiles;
      const std::vector<double> attendu = s.champ(defaut, 0, formes_simple);
      for (int32_t n_fils : {1, 2, 3, 7, 16}) {
        portee_appel portee(essai::reglage(n_fils));
        for (int32_t largeur : {1, 3, 7, 16, 1000}) {
          SCOPED_TRACE(std::string(c.nom) + ", grille " + std::to_string(g.nx) + "x" +
                       std::to_string(g.ny) + ", " + std::to_string(n_fils) + " fils, tuiles de " +
                       std::to_string(largeur));
          EXPECT_TRUE(memes_octets(s.champ(portee, largeur, formes_tuiles), attendu));
          EXPECT_TRUE(memes_formes(formes_tuiles, formes_simple));
        }
      }
    }
  }
}

TEST_F(ChampTuiles, ChaqueFormeVectorielleDonneLesOctetsDuCheminSimple) {
  // The kernels with vector forms (squares fixed and turned, discs, ellipses, sampled
  // profiles) under each form the processor runs, not only its highest: columns of every
  // length modulo the vectors' rows.
  std::vector<jeu_instructions> jeux{jeu_instructions::base};
  if (jeu_du_processeur() != jeu_instructions::base) jeux.push_back(jeu_instructions::avx2);
  if (jeu_du_processeur() == jeu_instructions::avx512) jeux.push_back(jeu_instructions::avx512);
  struct grille_cas { int32_t nx, ny; };
  // The shapers apart: the zero multipliers of the others would hide their nodes.
  struct codes_cas { std::vector<int16_t> codes; bool shapers; };
  const std::vector<codes_cas> familles{{{8}, true}, {{0, 1, 2, 7}, false}};
  for (const grille_cas g : {grille_cas{37, 23}, grille_cas{13, 64}, grille_cas{41, 1}})
  for (const codes_cas& famille : familles) {
    scene s(g.nx, g.ny);
    std::mt19937 gen(29);
    s.ajouter(famille.codes, 400, gen, false);
    if (famille.shapers) s.n_shapers = 400;
    std::vector<forme> formes_simple, formes_tuiles;
    const std::vector<double> attendu = s.champ(defaut, 0, formes_simple);
    for (jeu_instructions jeu : jeux) {
      for (int32_t n_fils : {1, 3}) {
        portee_appel portee(reglage_calcul{reglage_fils{n_fils, chemin_calcul::parallele, nullptr},
                                           plafond_permis(jeu)});
        for (int32_t largeur : {1, 7, 1000}) {
          SCOPED_TRACE("forme " + std::to_string(static_cast<int>(jeu)) + ", codes " +
                       std::to_string(famille.codes.front()) + "..., grille " +
                       std::to_string(g.nx) + "x" + std::to_string(g.ny) + ", " +
                       std::to_string(n_fils) + " fils, tuiles de " + std::to_string(largeur));
          EXPECT_TRUE(memes_octets(s.champ(portee, largeur, formes_tuiles), attendu));
        }
      }
    }
  }
}

TEST_F(ChampTuiles, LeChoixDuCheminGardeLesOctets) {
  // calcul_Qr follows the setting: plain (outline crossings node by node), the column
  // kernels on one thread, or tiles of the adapted width.
  scene s(301, 17);
  std::mt19937 gen(5);
  s.ajouter({3, 8}, 200, gen, false);
  s.n_shapers = 200;
  s.ajouter({0, 1, 2, 5, 6, 7}, 600, gen, false);
  std::vector<forme> formes_simple;
  const std::vector<double> attendu = s.champ(defaut, 0, formes_simple);
  for (const reglage_fils r : {reglage_fils{16, chemin_calcul::simple, nullptr},
                               reglage_fils{1, chemin_calcul::parallele, nullptr},
                               reglage_fils{7, chemin_calcul::parallele, nullptr},
                               reglage_fils{16, chemin_calcul::parallele, nullptr}}) {
    portee_appel portee(essai::reglage(r.n_fils, r.chemin));
    std::vector<forme> formes = s.formes;
    std::vector<double> Qr(static_cast<std::size_t>(s.nx) * s.ny, -7.0);
    calcul_Qr(portee, s.dx, s.nx, s.ny, Qr.data(), formes.data(), s.ellipses.data(), s.shapers.data(),
              s.n_shapers, s.positions.data(), static_cast<int32_t>(s.tirages.size()), s.tirages.data());
    EXPECT_TRUE(memes_octets(Qr, attendu)) << r.n_fils << " fils";
    EXPECT_TRUE(memes_formes(formes, formes_simple)) << r.n_fils << " fils";
  }
  // Several tiles per thread, none narrower than 8 columns, never wider than the grid.
  EXPECT_EQ(largeur_tuile_adaptee(301, 1), 301);
  EXPECT_EQ(largeur_tuile_adaptee(2049, 16), 17);
  EXPECT_EQ(largeur_tuile_adaptee(40, 16), 8);
  EXPECT_EQ(largeur_tuile_adaptee(5, 16), 5);
}

TEST_F(ChampTuiles, NormalisationNoeudParNoeud) {
  std::vector<double> Qr(200003);
  for (std::size_t k = 0; k < Qr.size(); ++k) Qr[k] = 0.001 * static_cast<double>(k) + 0.3;
  const double q = std::pow(0.01, -0.37);
  for (int32_t n_fils : {1, 16}) {
    portee_appel portee(essai::reglage(n_fils));
    std::vector<double> v = Qr;
    normaliser_champ(portee, v.data(), v.size(), q);
    for (std::size_t k = 0; k < v.size(); ++k) ASSERT_EQ(v[k], Qr[k] / q) << k;
  }
}

}  // namespace
}  // namespace cascade
