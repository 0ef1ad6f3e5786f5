// A field made tile by tile from the passes of commun/geant, driven here in order as
// the Python driver drives them on a cluster, against the whole seeded simulation
// through our host: every tile's block of the field byte for byte, and the routed
// pulses of all tiles together, by rank, the whole draw matrix; for blocks of the
// stream and tiles that cut the whole call's unevenly, on the plain path and at 1 and
// 4 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "parallele/portee_essai.h"
#include "alea/alea.h"
#include "geant/geant.h"
#include "hote_local.h"
#include "lois/lois.h"
#include "parallele/parallele.h"
#include "simuler_cascade/requete_essai.h"
#include "simuler_cascade/simulation_essai.h"
#include "tirages/plan_flux.h"

using namespace cascade;
using essai_simulation::demande;

namespace {

// The routed pulses of every block, and the whole field assembled from the tiles.
struct champ_par_tuiles {
  std::vector<double> Qr;                       // ny × nx, column by column
  std::map<int64_t, std::vector<impulsion_routee>> par_tuile;
  uint64_t n_impulsions = 0;
};

champ_par_tuiles faire_par_tuiles(portee_appel& portee, const parametres_simulation& p, uint32_t graine,
                                  const pavage_grille& pavage, uint64_t par_bloc,
                                  uint64_t paires_par_bloc) {
  champ_par_tuiles c;
  const uint64_t N = candidats_geant(p);
  std::vector<uint64_t> blocs;
  for (uint64_t d = 0; d < N; d += par_bloc) blocs.push_back(std::min(par_bloc, N - d));
  // 1. States of the blocks of candidates from the stream plan, and their kept counts.
  etat_mt debut;
  semer_etat(debut, graine);
  const description_loi& loi = *description_de_loi(p.loi.type_loi);
  const std::vector<etat_mt> candidats = plan_flux::departs_par_blocs(loi, debut, blocs, {}, portee.jeu()).candidats;
  std::vector<departs_bloc> departs(blocs.size());
  std::vector<uint64_t> rangs{0}, gardes;
  for (std::size_t b = 0; b < blocs.size(); ++b) {
    departs[b].candidats = candidats[b];
    departs[b].n_candidats = blocs[b];
    gardes.push_back(compter_gardes(portee, p, candidats[b], blocs[b]));
    rangs.push_back(rangs.back() + gardes.back());
  }
  c.n_impulsions = rangs.back();
  // The angle and law words of each block's first kept pulse.
  const plan_flux::departs_blocs d = plan_flux::departs_par_blocs(loi, debut, blocs, gardes, portee.jeu());
  for (std::size_t b = 0; b < blocs.size(); ++b) {
    departs[b].rang = rangs[b];
    departs[b].angles = d.angles[b];
    departs[b].loi = d.loi.empty() ? d.apres_angles : d.loi[b];
  }
  if (!plan_flux::mots_fixes_par_impulsion(loi)) {
    // 2. Blocks of pairs until half the pulses' pairs are accepted.
    etat_mt e = d.apres_angles;
    std::vector<etat_mt> paires;
    std::vector<uint64_t> avant{0};
    while (avant.back() < (c.n_impulsions + 1) / 2) {
      paires.push_back(e);
      avant.push_back(avant.back() + compter_paires_acceptees(portee, e, paires_par_bloc));
      sauter_mots(e, plan_flux::mots_paires(paires_par_bloc), portee.jeu());
    }
    for (std::size_t b = 0; b < blocs.size(); ++b) {
      std::size_t j = 0;
      while (j + 1 < paires.size() && avant[j + 1] <= rangs[b] / 2) ++j;
      departs[b].loi = paires[j];
      departs[b].paires_avant = avant[j];
    }
  }
  // 3. Routing.
  memoire_routage memoire;
  for (const departs_bloc& d : departs) {
    routage_bloc r;
    router_bloc(portee, p, pavage, d, memoire, r);
    for (std::size_t k = 0; k < r.tuiles.size(); ++k) {
      std::vector<impulsion_routee>& t = c.par_tuile[r.tuiles[k]];
      t.insert(t.end(), memoire.routees.begin() + r.debuts[k],
               memoire.routees.begin() + r.debuts[k] + r.nombres[k]);
    }
  }
  // 4. The tiles.
  formes_simulation formes;
  preparer_formes(p, formes);
  const std::size_t ny = static_cast<std::size_t>(p.ny);
  c.Qr.assign(static_cast<std::size_t>(p.nx) * ny, 0.0);
  for (int64_t t = 0; t < pavage.n_tuiles(); ++t) {
    const fenetre_grille f = fenetre_tuile(pavage, t);
    std::vector<double> bloc(static_cast<std::size_t>(f.nx) * f.ny, 0.0);
    const std::vector<impulsion_routee>& r = c.par_tuile[t];
    champ_tuile(portee, p, formes, f, r.data(), r.size(), bloc.data());
    for (int32_t i = 0; i < f.nx; ++i)
      std::copy_n(bloc.data() + static_cast<std::size_t>(i) * f.ny, f.ny,
                  c.Qr.data() + static_cast<std::size_t>(f.i0 + i) * ny + f.j0);
  }
  return c;
}

struct cas_geant {
  std::string nom;
  demande d;
  pavage_grille pavage;  // its nx and ny set from the request
  uint64_t par_bloc, paires_par_bloc;
};

demande demande_de(double type_loi, std::vector<double> parametres, double motif, double angle,
                   hote_local::tableau forme = {}) {
  demande d;
  d.x_max = 1.5;
  d.y_max = 1.0;
  d.r_min = 0.05;
  d.dx = 0.03;
  d.type_loi = type_loi;
  d.parametres = std::move(parametres);
  d.motif = motif;
  d.angle = angle;
  d.forme = std::move(forme);
  return d;
}

std::vector<cas_geant> cas() {
  std::vector<cas_geant> c;
  // Dense clouds: the candidates span many blocks of the whole call's 6656, and law 1's
  // pairs several blocks of pairs.
  c.push_back({"law 1, disc", demande_de(1, {-0.05, 0.15, 30.0}, 2, 0), {0, 0, 7, 11}, 5000, 3000});
  c.push_back({"law 1, turned ellipse", demande_de(1, {0.0, 0.3, 20.0}, 7, 1,
                                                    hote_local::ligne({0.4, 0.2, 0.7})),
               {0, 0, 51, 34}, 7001, 100000});
  c.push_back({"law 2, turned square", demande_de(2, {0.7, 0.0, 30.0}, 1, 1), {0, 0, 16, 9}, 9999, 0});
  c.push_back({"law 2, sampled profile", demande_de(2, {0.4, 0.0, 25.0}, 8, 0,
                                                     hote_local::ligne({1.0, 0.3, 0.6, 0.0})),
               {0, 0, 13, 40}, 1234, 0});
  // Law 4: two words per pulse, a block's law words from twice its first rank.
  c.push_back({"law 4, disc", demande_de(4, {1.5, 0.05, 30.0}, 2, 0), {0, 0, 9, 14}, 4321, 0});
  c.push_back({"law 4 at alpha = 1, cos2 shaper", demande_de(4, {1.0, 0.04, 25.0}, 3, 0),
               {0, 0, 12, 7}, 6656, 0});
  c.push_back({"law 3, cos2 shaper", demande_de(3, {0.95, 0.0, 30.0}, 3, 0), {0, 0, 10, 10}, 6656, 0});
  c.push_back({"law 3, turned polygon",
               demande_de(3, {0.9, 0.0, 30.0}, 5, 1,
                          hote_local::doubles(4, 2, {-0.4, 0.4, 0.1, -0.4, -0.3, -0.2, 0.4, -0.3})),
               {0, 0, 100, 1}, 50000, 0});
  return c;
}

}  // namespace

TEST(Geant, TuilesEgalentLaSimulationEntiere) {
  const uint32_t graine = 20270104u;
  for (cas_geant& k : cas()) {
    const essai_simulation::simulation_entiere e = essai_simulation::simuler_entier(k.d, graine);
    essai_simulation::requete q;
    essai_simulation::deriver(k.d, q);
    k.pavage.nx = q.p.nx;
    k.pavage.ny = q.p.ny;
    ASSERT_TRUE(pavage_valide(k.pavage)) << k.nom;
    for (const reglage_fils& r : {reglage_fils{1, chemin_calcul::simple, nullptr},
                                  reglage_fils{1, chemin_calcul::parallele, nullptr},
                                  reglage_fils{4, chemin_calcul::parallele, nullptr}}) {
      portee_appel portee(essai::reglage(r.n_fils, r.chemin));
      const champ_par_tuiles c = faire_par_tuiles(portee, q.p, graine, k.pavage, k.par_bloc,
                                                  std::max<uint64_t>(k.paires_par_bloc, 1));
      const std::string nom = k.nom + ", " + std::to_string(r.n_fils) + " threads" +
                              (r.chemin == chemin_calcul::simple ? ", plain path" : "");
      ASSERT_EQ(c.Qr.size(), e.Qr.size()) << nom;
      EXPECT_EQ(std::memcmp(c.Qr.data(), e.Qr.data(), e.Qr.size() * sizeof(double)), 0) << nom;
      // The routed pulses by rank: every pulse of the whole matrix, once per tile it
      // reaches, the same record.
      const tirage* entier = tirages_de(e.T.data());
      const std::size_t n = e.T.size() / 6;
      ASSERT_EQ(c.n_impulsions, n) << nom;
      std::vector<int> vus(n, 0);
      for (const auto& [t, routees] : c.par_tuile) {
        const fenetre_grille f = fenetre_tuile(k.pavage, t);
        for (std::size_t r = 0; r < routees.size(); ++r) {
          const impulsion_routee& i = routees[r];
          ASSERT_LT(static_cast<std::size_t>(i.rang), n) << nom;
          if (r > 0) {
            ASSERT_LT(routees[r - 1].rang, i.rang) << nom << ", tile " << t;
          }
          ASSERT_EQ(std::memcmp(&i.t, &entier[i.rang], sizeof(tirage)), 0) << nom;
          ASSERT_TRUE(i.i_max >= f.i0 && i.i_min < f.i0 + f.nx && i.j_max >= f.j0 &&
                      i.j_min < f.j0 + f.ny) << nom << ", tile " << t;
          ++vus[static_cast<std::size_t>(i.rang)];
        }
      }
      EXPECT_EQ(std::count(vus.begin(), vus.end(), 0), 0) << nom;
    }
  }
}

// Passes on several threads at once, each in a call scope of its own settings (as the
// Python driver's tasks run on a worker's threads), give the bytes they give one after
// another: they share no setting and no generator.
TEST(Geant, PassesSimultaneesSansEtatPartage) {
  const uint32_t graine = 7u;
  std::vector<cas_geant> k = cas();
  std::vector<essai_simulation::requete> q(2);
  for (std::size_t j = 0; j < 2; ++j) {
    essai_simulation::deriver(k[2 * j].d, q[j]);
    k[2 * j].pavage.nx = q[j].p.nx;
    k[2 * j].pavage.ny = q[j].p.ny;
  }
  const auto faire = [&](portee_appel& portee, std::size_t j) {
    const cas_geant& c = k[2 * j];
    return faire_par_tuiles(portee, q[j].p, graine, c.pavage, c.par_bloc, std::max<uint64_t>(c.paires_par_bloc, 1)).Qr;
  };
  portee_appel defaut(essai::reglage_par_defaut());
  const std::vector<double> seul[2] = {faire(defaut, 0), faire(defaut, 1)};
  std::vector<double> ensemble[2];
  std::vector<std::thread> fils;
  for (std::size_t j = 0; j < 2; ++j)
    fils.emplace_back([&, j] {
      portee_appel portee(essai::reglage(j == 0 ? 3 : 2));
      for (int fois = 0; fois < 2; ++fois) ensemble[j] = faire(portee, j);
    });
  for (std::thread& f : fils) f.join();
  for (std::size_t j = 0; j < 2; ++j) {
    ASSERT_EQ(ensemble[j].size(), seul[j].size()) << k[2 * j].nom;
    EXPECT_EQ(std::memcmp(ensemble[j].data(), seul[j].data(), seul[j].size() * sizeof(double)), 0)
        << k[2 * j].nom;
  }
}

TEST(Geant, PavageEtComptes) {
  const pavage_grille p{10, 7, 4, 3};
  EXPECT_EQ(p.tuiles_x(), 3);
  EXPECT_EQ(p.tuiles_y(), 3);
  const fenetre_grille dernier = fenetre_tuile(p, 8);
  EXPECT_EQ(dernier.i0, 8);
  EXPECT_EQ(dernier.j0, 6);
  EXPECT_EQ(dernier.nx, 2);
  EXPECT_EQ(dernier.ny, 1);
  EXPECT_FALSE(pavage_valide({10, 7, 0, 3}));
  // A grid of 46341 × 46341 nodes, past 2^31, is cut into tiles of 64-bit numbers.
  const pavage_grille grand{46341, 46341, 1000, 1000};
  EXPECT_EQ(grand.n_tuiles(), 47 * 47);
  const fenetre_grille f = fenetre_tuile(grand, grand.n_tuiles() - 1);
  EXPECT_EQ(f.i0, 46000);
  EXPECT_EQ(f.nx, 341);
  // Counting the pairs of a stream by two blocks gives the count of one.
  etat_mt e;
  semer_etat(e, 7);
  etat_mt suite = e;
  portee_appel portee(essai::reglage_par_defaut());
  sauter_mots(suite, 2 * 10000, portee.jeu());
  EXPECT_EQ(compter_paires_acceptees(portee, e, 30000),
            compter_paires_acceptees(portee, e, 10000) + compter_paires_acceptees(portee, suite, 20000));
}
