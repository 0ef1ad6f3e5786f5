// simuler_fenetre through our host: its outputs are the whole seeded simulation's block,
// draws, list and rows for 1-based windows, with three or five outputs; every refusal of
// its own, in order, with its message and nothing created, and the simulation's checks
// reached through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hote/environnement_essai.h"
#include "hote_local.h"
#include "simuler_cascade/simulation_essai.h"
#include "tirages/positions.h"
#include "tirages/tirage.h"
#include "zones/format_liste.h"

using namespace hote_local;
using essai_simulation::demande;

namespace {

// The window's inputs: [c l nc nl], the seed, then the simulation's.
std::vector<tableau> entrees_fenetre(const std::vector<double>& fenetre, double graine,
                                     const demande& d) {
  // Window first, seed second, so the simulation's own inputs start at the third place and the
  // last one stays at the end, where RefusEnOrdre removes it.
  std::vector<tableau> e;
  e.push_back(ligne(fenetre));
  e.push_back(scalaire(graine));
  for (tableau& t : d.entrees()) e.push_back(std::move(t));
  return e;
}

// The size is compared first, so memcmp never reads past a, and n == 0 returns before memcmp can
// be handed a null pointer. Comparing bytes is stricter than ==: 0.0 and -0.0 differ.
bool memes_octets(const std::vector<double>& a, const double* b, std::size_t n) {
  return a.size() == n && (n == 0 || std::memcmp(a.data(), b, n * sizeof(double)) == 0);
}

}  // namespace

// Each case runs the whole simulation once, then the window with the same request and seed, and
// cuts the expected outputs out of the whole run. No tolerance is allowed: a window must give the
// same bits as the full field.
TEST(SimulerFenetre, BlocDeLaSimulationEntiere) {
  struct cas {
    demande d;
    std::vector<double> fenetre;  // 1-based [c l nc nl]
  };
  std::vector<cas> tous(3);
  tous[0].d.type_loi = 1;
  tous[0].d.parametres = {-0.05, 0.2, 8.0};
  tous[0].d.motif = 6;
  tous[0].d.angle = 1;
  // Read column by column, the ten values are a closed diamond: (0, -0.4), (0.4, 0), (0, 0.4),
  // (-0.4, 0) and the first point again.
  tous[0].d.forme = doubles(5, 2, {0.0, 0.4, 0.0, -0.4, 0.0, -0.4, 0.0, 0.4, 0.0, -0.4});
  // Columns 4 to 20 and rows 2 to 10, so the window cuts the grid on all four sides.
  tous[0].fenetre = {4, 2, 17, 9};
  tous[1].d.type_loi = 2;
  tous[1].d.parametres = {0.5, 0.0, 8.0};
  tous[1].d.motif = 8;
  tous[1].d.forme = ligne({1.0, 0.5, 0.0});
  tous[1].fenetre = {1, 1, 31, 21};  // the whole grid
  tous[2].d.type_loi = 3;
  tous[2].d.parametres = {0.7, 0.0, 8.0};
  tous[2].d.motif = 1;
  tous[2].fenetre = {31, 21, 1, 1};  // the last node
  const module simulation("simuler_cascade"), fenetre("simuler_fenetre");
  for (const cas& c : tous) {
    const std::string nom = "law " + std::to_string(static_cast<int>(c.d.type_loi));
    // The seed must equal the 31337.0 passed to the window call below, or the two runs draw
    // different pulses.
    const resultat e = essai_simulation::appeler(simulation, c.d, 5, 31337u);
    ASSERT_FALSE(e.erreur) << nom << ": " << e.message;
    const std::size_t nx = mxGetN(e.sorties[0].get()), ny = mxGetM(e.sorties[0].get());
    // The windows above and the call to noeuds_couverts below are written for 31 x 21 nodes;
    // another grid would make them meaningless, so the test stops here.
    ASSERT_EQ(nx, 31u);
    ASSERT_EQ(ny, 21u);
    // From 1-based to 0-based: {4, 2, 17, 9} gives i0 = 3 and j0 = 1.
    const std::size_t i0 = static_cast<std::size_t>(c.fenetre[0]) - 1;
    const std::size_t j0 = static_cast<std::size_t>(c.fenetre[1]) - 1;
    const std::size_t nc = static_cast<std::size_t>(c.fenetre[2]);
    const std::size_t nl = static_cast<std::size_t>(c.fenetre[3]);
    const double* Qr = mxGetPr(e.sorties[0].get());
    const cascade::tirage* T = cascade::tirages_de(mxGetPr(e.sorties[1].get()));
    const std::vector<double> Z = valeurs(e.sorties[2].get());

    for (int nlhs : {3, 5}) {
      const std::vector<tableau> entrees = entrees_fenetre(c.fenetre, 31337.0, c.d);
      const resultat w = fenetre.appeler(nlhs, pointeurs(entrees));
      ASSERT_FALSE(w.erreur) << nom << ": " << w.message;
      ASSERT_EQ(mxGetM(w.sorties[0].get()), nl) << nom;
      ASSERT_EQ(mxGetN(w.sorties[0].get()), nc) << nom;
      const double* bloc = mxGetPr(w.sorties[0].get());
      // Columns are nl apart in the block but ny apart in the whole field, hence one memcmp per
      // column. For {4, 2, 17, 9}, column 0 starts at 3 * 21 + 1 = 64 in Qr.
      for (std::size_t k = 0; k < nc; ++k)
        ASSERT_EQ(std::memcmp(bloc + k * nl, Qr + (i0 + k) * ny + j0, nl * sizeof(double)), 0)
            << nom << ", column " << k;

      std::vector<double> attendus;  // the whole draws whose node ranges meet the window
      std::size_t n_attendus = 0;
      for (std::size_t k = 0; k < mxGetN(e.sorties[1].get()); ++k) {
        cascade::position_tiree p;
        ASSERT_TRUE(cascade::noeuds_couverts(T[k].x, T[k].y, T[k].r, 31, 21, 0.05, p));
        // The pulse's ranges include their last node, while i0 + nc is one past the window. With
        // i0 = 3 and nc = 17, i_max = 2 or i_min = 20 is left out, i_max = 3 or i_min = 19 is
        // kept. Order follows the whole matrix, which the byte comparison needs.
        if (static_cast<std::size_t>(p.i_max) < i0 ||
            static_cast<std::size_t>(p.i_min) >= i0 + nc ||
            static_cast<std::size_t>(p.j_max) < j0 || static_cast<std::size_t>(p.j_min) >= j0 + nl)
          continue;
        // A draw is one column of six doubles, copied whole even when the window cuts its pulse.
        const double* colonne = mxGetPr(e.sorties[1].get()) + 6 * k;
        attendus.insert(attendus.end(), colonne, colonne + 6);
        ++n_attendus;
      }
      // Without a draw to expect, an empty matrix would pass the comparison below and prove
      // nothing.
      ASSERT_GT(n_attendus, 0u) << nom;
      EXPECT_EQ(mxGetM(w.sorties[1].get()), 6u) << nom;
      EXPECT_TRUE(
          memes_octets(attendus, mxGetPr(w.sorties[1].get()), 6 * mxGetN(w.sorties[1].get())))
          << nom;

      // The window's list is the whole simulation's, except for one int32 count: the draws kept
      // for motif 8, 0 for the others.
      std::vector<double> liste = Z;
      const bool shaper = c.d.motif == 8;
      cascade::format_liste::ecrire<int32_t>(liste.data(), cascade::format_liste::octet_n_shapers,
                                             shaper ? static_cast<int32_t>(n_attendus) : 0);
      EXPECT_TRUE(memes_octets(liste, mxGetPr(w.sorties[2].get()), mxGetN(w.sorties[2].get())))
          << nom;
      ASSERT_EQ(w.sorties.size(), static_cast<std::size_t>(nlhs)) << nom;
      if (nlhs == 5) {
        // The fourth output has one value per column and is cut from i0; the fifth has one per row
        // and is cut from j0.
        EXPECT_TRUE(memes_octets(valeurs(w.sorties[3].get()), mxGetPr(e.sorties[3].get()) + i0, nc))
            << nom;
        EXPECT_TRUE(memes_octets(valeurs(w.sorties[4].get()), mxGetPr(e.sorties[4].get()) + j0, nl))
            << nom;
      }
    }
  }
}

// Some rows carry a second fault that a later check would catch, so the message received also
// proves the order of the checks.
TEST(SimulerFenetre, RefusEnOrdre) {
  const double nan_ = std::numeric_limits<double>::quiet_NaN();
  const double inf_ = std::numeric_limits<double>::infinity();
  const char* const FORME_FENETRE = "fenetre doit etre un vecteur de quatre entiers !";
  const char* const DEBUT =
      "La premiere colonne et la premiere ligne de la fenetre doivent etre au moins 1 !";
  const char* const VIDE = "La fenetre doit avoir au moins une colonne et une ligne !";
  const char* const GRAINE = "graine doit etre un entier de 0 a 4294967295 !";
  const char* const GRILLE = "La fenetre doit tenir dans la grille de la simulation !";
  struct cas_refus {
    std::string nom;
    int nlhs;
    std::vector<double> fenetre;
    double graine;
    double type_loi, motif;  // of the small default request, 31 x 21 nodes
    int retirer;             // inputs removed from the end
    // nullptr means that the call must succeed.
    const char* message;
  };
  const std::vector<double> bonne = {1, 1, 31, 21};
  // The bad windows come with a NaN seed: the window's form, start and size are judged before the
  // seed. Law 5 comes with 99 columns: the simulation's check precedes the fit in the grid. A
  // window fits when start + size - 1 stays within 31 and 21: {2, 1, 30, 22} ends at column 31 but
  // row 22. 1e300 is a whole number, so it passes the integer check and must be refused as too
  // large.
  const cas_refus tous[] = {
      {"nine inputs", 3, bonne, 1, 2, 2, 1, "Il faut dix ou onze arguments en entree !"},
      {"four outputs", 4, bonne, 1, 2, 2, 0, "Il faut trois ou cinq arguments en sortie !"},
      {"three values", 3, {1, 1, 2}, nan_, 2, 2, 0, FORME_FENETRE},
      {"a fraction", 3, {1, 1.5, 2, 2}, nan_, 2, 2, 0, FORME_FENETRE},
      {"NaN", 3, {1, 1, nan_, 2}, nan_, 2, 2, 0, FORME_FENETRE},
      {"infinite", 3, {1, 1, 2, inf_}, nan_, 2, 2, 0, FORME_FENETRE},
      {"column 0", 3, {0, 1, 2, 2}, nan_, 2, 2, 0, DEBUT},
      {"row -1", 3, {1, -1, 2, 2}, nan_, 2, 2, 0, DEBUT},
      {"no column", 3, {1, 1, 0, 2}, nan_, 2, 2, 0, VIDE},
      {"no row", 3, {1, 1, 2, -3}, nan_, 2, 2, 0, VIDE},
      {"seed NaN", 3, bonne, nan_, 4, 2, 0, GRAINE},
      {"seed -1", 3, bonne, -1, 2, 2, 0, GRAINE},
      {"seed 2^32", 3, bonne, 4294967296.0, 2, 2, 0, GRAINE},
      {"seed 1.5", 3, bonne, 1.5, 2, 2, 0, GRAINE},
      {"the simulation's own check", 3, {1, 1, 99, 2}, 7, 5, 2, 0, "Loi inconnue !"},
      {"motif 6 without outline", 3, bonne, 7, 2, 6, 0, "Il faut onze arguments en entree !"},
      {"one column too many", 3, {1, 1, 32, 21}, 7, 2, 2, 0, GRILLE},
      {"one row too many", 5, {2, 1, 30, 22}, 7, 2, 2, 0, GRILLE},
      {"past the last node", 3, {32, 21, 1, 1}, 7, 2, 2, 0, GRILLE},
      {"huge", 3, {1, 1, 1e300, 1}, 7, 2, 2, 0, GRILLE},
      {"the last node", 3, {31, 21, 1, 1}, 4294967295.0, 2, 2, 0, nullptr},
  };
  const module m("simuler_fenetre");
  for (const cas_refus& c : tous) {
    demande d;
    d.type_loi = c.type_loi;
    d.motif = c.motif;
    std::vector<tableau> e = entrees_fenetre(c.fenetre, c.graine, d);
    for (int k = 0; k < c.retirer; ++k) e.pop_back();
    // Counted once the inputs exist, so they weigh equally on both sides of the final comparison.
    const std::size_t avant = tableaux_vivants();
    resultat r = m.appeler(c.nlhs, pointeurs(e));
    EXPECT_FALSE(r.exception_etrangere) << c.nom;
    if (c.message) {
      EXPECT_TRUE(r.erreur) << c.nom;
      EXPECT_EQ(r.message, c.message) << c.nom;
      EXPECT_EQ(r.identifiant, "cascade:simuler_fenetre") << c.nom;
      EXPECT_EQ(r.tableaux_liberes, 0u) << c.nom << ": nothing is created before a refusal";
    } else {
      EXPECT_FALSE(r.erreur) << c.nom << ": " << r.message;
    }
    // The outputs of an accepted call are still alive in r; they must go before the count, so that
    // a difference can only be an array the call left behind.
    r.sorties.clear();
    EXPECT_EQ(tableaux_vivants(), avant) << c.nom;
  }
}
