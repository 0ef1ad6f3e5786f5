// The threaded sampling gives, byte for byte, what the plain path gives, and leaves the
// generator and the Gaussian cache where the plain path leaves them.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "parallele/portee_essai.h"
#include "alea/alea.h"
#include "parallele/parallele.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "modes_essai.h"
#include "alea/generateur_essai.h"

namespace {
cascade::generateur& alea = essai::generateur_des_tests();
}  // namespace


using namespace cascade;

namespace {

const int32_t comptes_fils[] = {1, 2, 3, 7, 16};

class TiragesParalleles : public ::testing::Test {
 protected:
  // The call scope of the next draws: n_fils threads on chemin.
  void regler(chemin_calcul chemin, int32_t n_fils) {
    portee_.reset();
    portee_ = std::make_unique<portee_appel>(essai::reglage(n_fils, chemin));
  }
  portee_appel& portee() {
    if (!portee_) portee_ = std::make_unique<portee_appel>(essai::reglage_par_defaut());
    return *portee_;
  }

 private:
  std::unique_ptr<portee_appel> portee_;
};

// What a sampling call leaves behind: the generator and the cache.
struct empreinte_generateur {
  etat_mt uniforme;
  cache_gaussien gaussien;
};
empreinte_generateur empreinte() { return {alea.etat, alea.cache}; }

void attendre_meme_generateur(const empreinte_generateur& a, const empreinte_generateur& b,
                              const std::string& contexte) {
  EXPECT_EQ(a.uniforme.mti, b.uniforme.mti) << contexte;
  EXPECT_EQ(std::memcmp(a.uniforme.mt, b.uniforme.mt, sizeof a.uniforme.mt), 0) << contexte;
  EXPECT_EQ(a.gaussien.valeur_disponible, b.gaussien.valeur_disponible) << contexte;
  EXPECT_EQ(std::memcmp(&a.gaussien.autre_valeur, &b.gaussien.autre_valeur, sizeof(double)), 0)
      << contexte;
}

template <class T, class A>
bool memes_octets(const std::vector<T, A>& a, const std::vector<T, A>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

struct cas_nuage {
  const char* nom;
  int32_t N;
  double x0, x1, y0, y1, r_min, r_max, dx;
  int32_t nx, ny;
  int32_t deja_tires;  // uniforms drawn before, so that the call starts mid-block
};

}  // namespace

// Candidate counts around the block size (6656 candidates) and far from it, a zoom-like
// cloud on a shifted rectangle, pulses smaller than the grid step (none, one or two nodes
// per axis), a cloud that misses the grid entirely. Each is drawn plainly and with a
// test on the candidates, which must keep what the plain draw followed by the test keeps.
TEST_F(TiragesParalleles, PositionsIdentiquesAuCheminSimple) {
  const cas_nuage cas[] = {
      {"un candidat", 1, 0.0, 1.0, 0.0, 1.0, 0.05, 1.0, 0.01, 101, 101, 0},
      {"deux candidats en milieu de bloc", 2, 0.0, 1.0, 0.0, 1.0, 0.05, 1.0, 0.01, 101, 101, 5},
      {"un bloc moins un", 6655, 0.0, 2.0, 0.0, 1.0, 0.02, 1.0, 0.01, 201, 101, 0},
      {"trois blocs et cinq", 3 * 6656 + 5, 0.0, 1.0, 0.0, 1.5, 0.01, 1.0, 0.005, 201, 301, 623},
      {"zoom decale", 20011, 0.3, 0.8, 0.2, 0.6, 0.004, 0.05, 0.002, 251, 201, 1},
      {"plus petites que le pas", 20000, 0.0, 0.5, 0.0, 0.5, 0.003, 0.2, 0.01, 51, 51, 0},
      {"hors de la grille", 9000, 3.0, 4.0, -2.0, -1.0, 0.02, 0.1, 0.05, 20, 20, 0},
  };
  for (const cas_nuage& c : cas) {
    const double cc = 1.0 / (c.r_min * c.r_min) - 1.0 / (c.r_max * c.r_max);
    // Keeps about half the candidates, by a test of their centre, size and node range.
    const auto garder = [](const position_tiree& p) {
      return std::fmod(37.0 * p.x + 11.0 * p.y + 5.0 * p.r, 1.0) < 0.5 || p.i_min == p.i_max;
    };
    const position_tiree sentinelle{9.0, 9.0, 9.0, 9, 9, 9, 9};
    auto tirer = [&](chemin_calcul chemin, int32_t n_fils, bool filtre, liste_positions& liste) {
      regler(chemin, n_fils);
      rand_init(alea, 424242u);
      for (int32_t k = 0; k < c.deja_tires; ++k) randu(alea);
      liste.assign(1, sentinelle);  // appends after it
      if (filtre)
        tirer_positions(portee(), alea, c.N, c.x0, c.x1, c.y0, c.y1, cc, c.r_min, c.r_max, c.dx, liste, c.nx,
                        c.ny, garder);
      else
        tirer_positions(portee(), alea, c.N, c.x0, c.x1, c.y0, c.y1, cc, c.r_min, c.r_max, c.dx, liste, c.nx,
                        c.ny);
      return empreinte();
    };
    liste_positions attendu;
    const empreinte_generateur apres = tirer(chemin_calcul::simple, 1, false, attendu);
    if (c.N > 100 && c.nx > 20) {
      ASSERT_GT(attendu.size(), 1u) << c.nom;
    }
    liste_positions attendu_filtre(attendu.begin(), attendu.begin() + 1);
    for (std::size_t k = 1; k < attendu.size(); ++k)
      if (garder(attendu[k])) attendu_filtre.push_back(attendu[k]);
    if (attendu.size() > 100) {
      EXPECT_GT(attendu_filtre.size(), 1u) << c.nom;
      EXPECT_LT(attendu_filtre.size(), attendu.size()) << c.nom;
    }
    for (const bool filtre : {false, true}) {
      const liste_positions& voulu = filtre ? attendu_filtre : attendu;
      std::vector<std::pair<chemin_calcul, int32_t>> reglages = {{chemin_calcul::simple, 1}};
      for (int32_t n_fils : comptes_fils) reglages.emplace_back(chemin_calcul::parallele, n_fils);
      for (const auto& [chemin, n_fils] : reglages) {
        if (chemin == chemin_calcul::simple && !filtre) continue;  // the reference itself
        liste_positions obtenu;
        const empreinte_generateur e = tirer(chemin, n_fils, filtre, obtenu);
        const std::string contexte =
            std::string(c.nom) + (filtre ? ", avec critere, " : ", ") +
            (chemin == chemin_calcul::simple ? std::string("chemin simple")
                                             : std::to_string(n_fils) + " fils");
        EXPECT_TRUE(memes_octets(obtenu, voulu)) << contexte << ": " << obtenu.size()
                                                 << " positions au lieu de " << voulu.size();
        attendre_meme_generateur(e, apres, contexte);
      }
    }
    // The deferred form: marked (the generator then stands where the draw leaves it),
    // other draws meanwhile, then written into a slot between two sentinels.
    for (int32_t n_fils : comptes_fils) {
      regler(chemin_calcul::parallele, n_fils);
      rand_init(alea, 424242u);
      for (int32_t k = 0; k < c.deja_tires; ++k) randu(alea);
      positions_marquees marquees;
      const critere_position critere(garder);
      marquer_positions(portee(), alea, c.N,
                        preparer_nuage(c.x0, c.x1, c.y0, c.y1, cc, c.r_min, c.r_max, c.dx,
                                       c.nx, c.ny),
                        &critere, marquees);
      const std::string contexte =
          std::string(c.nom) + ", differe, " + std::to_string(n_fils) + " fils";
      attendre_meme_generateur(empreinte(), apres, contexte);
      for (int k = 0; k < 1000; ++k) randu(alea);
      liste_positions obtenu(marquees.n_gardees() + 2, sentinelle);
      ecrire_positions(portee(), marquees, obtenu.data() + 1);
      EXPECT_EQ(std::memcmp(&obtenu.back(), &sentinelle, sizeof sentinelle), 0) << contexte;
      obtenu.pop_back();
      EXPECT_TRUE(memes_octets(obtenu, attendu_filtre)) << contexte << ": " << obtenu.size()
                                                        << " positions au lieu de "
                                                        << attendu_filtre.size();
    }
  }
}

namespace {

std::vector<position_tiree> positions_essai(int32_t n) {
  std::vector<position_tiree> p(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    p[k] = {0.001 * k, 1.0 - 0.0005 * k, 0.2 + 0.00001 * k, k, k + 1, 2 * k, 2 * k + 1};
  return p;
}

struct cas_loi {
  const char* nom;
  loi l;
};

}  // namespace

// Every law, draw counts of 0 to 3, across several blocks (4992 words) and of whole
// blocks, with the Gaussian cache empty or holding a value at the start.
TEST_F(TiragesParalleles, MultiplieursIdentiquesAuCheminSimple) {
  const cas_loi lois[] = {
      {"log-normale", loi{type_de_loi::log_normale, -0.05, 0.1, 1.0}},
      {"log-normale sigma2 nul", loi{type_de_loi::log_normale, 0.2, 0.0, 1.0}},
      {"puissance d'une uniforme", loi{type_de_loi::puissance_uniforme, 0.7, 0.0, 1.0}},
      {"constante", loi{type_de_loi::constante, 0.25, 0.0, 1.0}},
      {"log-stable", loi{type_de_loi::log_stable, 1.5, 0.1, 1.0}},
      {"log-stable alpha 1", loi{type_de_loi::log_stable, 1.0, 0.1, 1.0}},
  };
  const int32_t comptes[] = {0, 1, 2, 3, 4992 + 7, 2 * 4992, 2 * 4992 + 1, 30001};
  for (const cas_loi& cl : lois) {
    for (int32_t n : comptes) {
      for (bool cache_plein : {false, true}) {
        const std::vector<position_tiree> p = positions_essai(n);
        auto tirer = [&](chemin_calcul chemin, int32_t n_fils, std::vector<tirage>& t) {
          regler(chemin_calcul::simple, 1);
          rand_init(alea, 777u);
          if (rand_valeur_disponible(alea)) randn(alea);
          if (cache_plein) randn(alea);
          for (int k = 0; k < 11; ++k) randu(alea);
          regler(chemin, n_fils);
          t.assign(static_cast<std::size_t>(n) + 1, tirage{});
          tirer_multiplieurs(portee(), alea, p.data(), n, t.data(), cl.l, essai::motif(4), 1, essai::noyau(4), 3,
                             2);
          return empreinte();
        };
        std::vector<tirage> attendu;
        const empreinte_generateur apres = tirer(chemin_calcul::simple, 1, attendu);
        for (int32_t n_fils : comptes_fils) {
          std::vector<tirage> obtenu;
          const empreinte_generateur e = tirer(chemin_calcul::parallele, n_fils, obtenu);
          const std::string contexte = std::string(cl.nom) + ", n " + std::to_string(n) +
                                       (cache_plein ? ", cache plein, " : ", cache vide, ") +
                                       std::to_string(n_fils) + " fils";
          EXPECT_TRUE(memes_octets(obtenu, attendu)) << contexte;
          attendre_meme_generateur(e, apres, contexte);
        }
      }
    }
  }
}

// Two runs in a row on one draw matrix, as the zoom makes them zone after zone: the cache
// left by the first run feeds the second on both paths.
TEST_F(TiragesParalleles, DeuxSeriesDeLoiLogNormaleALaSuite) {
  const std::vector<position_tiree> p = positions_essai(5001);
  auto tirer = [&](chemin_calcul chemin, int32_t n_fils, std::vector<tirage>& t) {
    regler(chemin_calcul::simple, 1);
    if (rand_valeur_disponible(alea)) randn(alea);
    rand_init(alea, 31u);
    regler(chemin, n_fils);
    t.assign(p.size(), tirage{});
    tirer_multiplieurs(portee(), alea, p.data(), 2501, t.data(), loi{type_de_loi::log_normale, 0.0, 0.3, 1.0},
                       essai::motif(2), 0, essai::noyau(2), 0, 0);
    tirer_multiplieurs(portee(), alea, p.data() + 2501, 2500, t.data() + 2501,
                       loi{type_de_loi::log_normale, -0.1, 0.05, 1.0}, essai::motif(7), 0,
                       essai::noyau(7), 0, 1);
    return empreinte();
  };
  std::vector<tirage> attendu, obtenu;
  const empreinte_generateur apres = tirer(chemin_calcul::simple, 1, attendu);
  // The first run leaves a value cached, the first value of the second run.
  EXPECT_EQ(apres.gaussien.valeur_disponible, 1);
  for (int32_t n_fils : comptes_fils) {
    const empreinte_generateur e = tirer(chemin_calcul::parallele, n_fils, obtenu);
    EXPECT_TRUE(memes_octets(obtenu, attendu)) << n_fils << " fils";
    attendre_meme_generateur(e, apres, std::to_string(n_fils) + " fils");
  }
}

namespace {

// The state word whose tempering gives y (the tempering steps undone in reverse order).
uint32_t detemperer(uint32_t y) {
  y ^= y >> 18;
  y ^= (y << 15) & 0xefc60000u;
  uint32_t x = y;
  for (int k = 0; k < 5; ++k) x = y ^ ((x << 7) & 0x9d2c5680u);
  return x ^ (x >> 11) ^ (x >> 22);
}

// Sets the generator so that its next words are exactly these.
void poser_mots(const std::vector<uint32_t>& mots) {
  etat_mt& e = alea.etat;
  for (std::size_t k = 0; k < mots.size(); ++k) e.mt[k] = detemperer(mots[k]);
  e.mti = 0;
  etat_mt copie = e;
  std::vector<uint32_t> lus(mots.size());
  tirer_mots(copie, lus.data(), lus.size(), alea.formes);
  ASSERT_EQ(lus, mots);
}

}  // namespace

// Supports whose edge falls exactly on the grid's first or last node, one uniform step
// (2^-32) inside or outside: on [0, 1] with r = r_min = 0.5 (size word 0) and dx = 0.25,
// a centre reaches the grid exactly when its uniform lies in [1/8, 7/8].
TEST_F(TiragesParalleles, BordsExactsDuSupportCommeLeCheminSimple) {
  const uint32_t pas = 1u << 29;  // the word of the uniform 1/8
  const uint32_t bords[] = {pas - 1, pas, 7 * pas, 7 * pas + 1};
  std::vector<uint32_t> mots;
  for (uint32_t mx : bords)
    for (uint32_t my : bords) mots.insert(mots.end(), {mx, my, 0u});
  const int32_t N = static_cast<int32_t>(mots.size() / 3);
  auto tirer = [&](chemin_calcul chemin, int32_t n_fils) {
    regler(chemin, n_fils);
    rand_init(alea, 1u);
    poser_mots(mots);
    liste_positions liste;
    tirer_positions(portee(), alea, N, 0.0, 1.0, 0.0, 1.0, 3.0, 0.5, 1.0, 0.25, liste, 5, 5);
    return liste;
  };
  const liste_positions attendu = tirer(chemin_calcul::simple, 1);
  ASSERT_EQ(attendu.size(), 4u);  // both words inside on both axes
  EXPECT_EQ(attendu[0].i_min, 0);
  EXPECT_EQ(attendu[0].i_max, 0);
  EXPECT_EQ(attendu[3].i_min, 4);
  EXPECT_EQ(attendu[3].j_max, 4);
  for (int32_t n_fils : {1, 3})
    EXPECT_TRUE(memes_octets(tirer(chemin_calcul::parallele, n_fils), attendu)) << n_fils;
}
