// The zoom's checks: every message, in order, before anything is created.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hote/graine_essai.h"
#include "hote_local.h"
#include "zoom/essai_zones.h"

using namespace hote_local;
using essai::tir;

namespace {

// One link in a chain of calls sharing the same arguments: changes accumulate from step to step,
// so a step makes sense only after those before it.
struct etape {
  std::function<void()> changer;  // fixes the previous fault, leaving the later ones
  const char* message;            // nullptr: the call succeeds
};

}  // namespace

// Every argument starts out wrong. Each step repairs or alters one thing and expects the message
// of the first fault still present, which proves the order of the checks as well as their wording.
TEST(ZoomEntree, ChaqueMessageDansLOrdre) {
  module m("zoomer_cascade");
  const essai::graine_imposee g(1000);
  const std::vector<double> liste_saine = essai::liste_de({essai::zone_essai{}}, 0);
  std::vector<double> liste_incomplete = liste_saine;
  // Puts the first value of a two-zone list at the head of one-zone data, so the list announces
  // more than it holds.
  liste_incomplete[0] = essai::liste_de({essai::zone_essai{}, essai::zone_essai{}}, 0)[0];
  essai::zone_essai base_contour = essai::cercle(1, 1, 0.5);
  const std::vector<double> liste_contour = essai::liste_de({base_contour}, 0);
  // The expected text is taken from the checking function itself, so the test follows its wording.
  // It must not be null, because a null message in a step means that the call succeeds.
  const char* message_liste = cascade::verifier_liste_zones(liste_incomplete.data(),
                                                            liste_incomplete.size());
  ASSERT_NE(message_liste, nullptr);
  // Refers to zone 3 while the list has a single zone, so the draws are well formed on their own
  // and wrong only against the list.
  const std::vector<essai::tirage> hors_liste = {tir(0.5, 0.5, 0.3, 2, 3)};
  const char* message_tirages =
      cascade::verifier_tirages(hors_liste.data(), 1, liste_saine.data());
  ASSERT_NE(message_tirages, nullptr);

  // Starting faults, in argument order: a square frame, a zero dx, a negative r_min, a zero
  // r_min_prec, draws with five rows instead of six, and a list of the wrong class.
  std::vector<tableau> entrees;
  entrees.push_back(doubles(2, 2, {0, 0, 2, 2}));
  entrees.push_back(scalaire(0));
  entrees.push_back(scalaire(-1));
  entrees.push_back(scalaire(0));
  entrees.push_back(doubles(5, 1));
  entrees.push_back(de_classe(mxINT8_CLASS, 1, 7));
  // Four outputs is neither three nor five, and five inputs is one short. The input count is
  // reported first although both are wrong.
  int nlhs = 4;
  std::size_t nrhs = 5;

  // The lambdas capture by reference, so they act on the variables above when the loop runs them,
  // not while the table is built. Some steps swap one fault for another with the same message, to
  // cover several ways of failing one check: shape, class, complex values, NaN or infinity.
  const std::vector<etape> etapes = {
      {[] {}, "Il faut six arguments en entree !"},
      {[&] { nrhs = 6; }, "Il faut trois ou cinq arguments en sortie !"},
      {[&] { nlhs = 3; }, "Le cadre du zoom doit avoir quatre parametres !"},
      {[&] { entrees[0] = de_classe(mxINT32_CLASS, 1, 4); },
       "Le cadre du zoom doit avoir quatre parametres !"},
      {[&] { entrees[0] = ligne({NAN, 0, 2, 2}); }, "x_cadre et y_cadre doivent etre finis !"},
      {[&] { entrees[0] = colonne({0, -INFINITY, 2, 2}); }, "x_cadre et y_cadre doivent etre finis !"},
      {[&] { entrees[0] = ligne({0, 0, 2, 2}); }, "dx doit etre un scalaire strictement positif !"},
      {[&] { entrees[1] = ligne({0.1, 0.1}); }, "dx doit etre un scalaire strictement positif !"},
      {[&] { entrees[1] = de_classe(mxINT8_CLASS, 1, 1); },
       "dx doit etre un scalaire strictement positif !"},
      {[&] { entrees[1] = scalaire(INFINITY); }, "dx doit etre fini !"},
      {[&] { entrees[1] = scalaire(0.1); }, "r_min doit etre un scalaire strictement positif !"},
      {[&] { entrees[2] = scalaire(0.1); }, "r_min_prec doit etre un scalaire strictement positif !"},
      {[&] { entrees[3] = scalaire(1.0); }, "r_min_prec doit etre strictement inferieur a 1 !"},
      {[&] { entrees[3] = scalaire(0.05); }, "r_min doit etre inferieur a r_min_prec !"},
      {[&] { entrees[3] = scalaire(NAN); }, "r_min doit etre inferieur a r_min_prec !"},
      {[&] { entrees[3] = scalaire(0.2); }, "Mauvais nombre de lignes pour la matrice des tirages !"},
      {[&] { entrees[4] = de_classe(mxINT32_CLASS, 6, 1); },
       "La matrice des tirages doit etre une matrice reelle de doubles !"},
      {[&] { entrees[4] = de_classe(mxDOUBLE_CLASS, 6, 1, true); },
       "La matrice des tirages doit etre une matrice reelle de doubles !"},
      {[&] { entrees[4] = essai::matrice(hors_liste); },
       "La liste des zones doit etre un vecteur ligne reel de doubles !"},
      {[&] { entrees[5] = doubles(7, 1, liste_saine); },
       "La liste des zones doit etre un vecteur ligne reel de doubles !"},
      {[&] { entrees[5] = ligne(liste_incomplete); }, message_liste},
      {[&] { entrees[5] = ligne(liste_saine); }, message_tirages},
      {[&] {
         // The draws must become valid in the same step, otherwise their own message would come
         // before the one about the outline.
         entrees[4] = essai::matrice({tir(0.5, 0.5, 0.3, 2, 0)});
         entrees[5] = ligne(liste_contour);
       },
       "La zone 0 de la liste a un contour : une liste decoupee doit etre inseree dans une "
       "simulation avant tout zoom !"},
      {[&] {
         entrees[5] = ligne(liste_saine);
         // A NaN dx gets past the earlier checks on sign and finiteness and is refused once the
         // grid is worked out. The 1e-12 step after it asks for about 2e12 nodes a side, and 1e-5
         // for about 200001, whose square is near 4e10.
         entrees[1] = scalaire(NAN);
       },
       "Le cadre du zoom et dx ne donnent pas une grille valide !"},
      {[&] { entrees[1] = scalaire(1e-12); },
       "Le cadre du zoom et dx ne donnent pas une grille valide !"},
      // 2/1e-5 + 1 nodes a side: each side fits, their product does not.
      {[&] { entrees[1] = scalaire(1e-5); },
       "La grille a trop de noeuds : nx*ny doit rester sous 2147483648 !"},
      {[&] { entrees[1] = scalaire(0.1); }, nullptr},
  };
  for (std::size_t k = 0; k < etapes.size(); ++k) {
    etapes[k].changer();
    std::vector<const mxArray*> e;
    // Rebuilt at every step because a change may have replaced an array, leaving earlier pointers
    // stale. Just the first nrhs arguments are passed, which is how the first step comes to lack
    // its list.
    for (std::size_t i = 0; i < nrhs; ++i) e.push_back(entrees[i].get());
    const resultat r = m.appeler(nlhs, e);
    EXPECT_FALSE(r.exception_etrangere) << "step " << k;
    if (etapes[k].message == nullptr) {
      EXPECT_FALSE(r.erreur) << "step " << k << ": " << r.message;
      continue;
    }
    EXPECT_TRUE(r.erreur) << "step " << k;
    EXPECT_EQ(r.message, etapes[k].message) << "step " << k;
    // No array had to be released and no text was printed, so the refusal came before any output
    // was created.
    EXPECT_EQ(r.tableaux_liberes, 0u) << "step " << k;
    EXPECT_TRUE(r.texte.empty()) << "step " << k;
  }
}

TEST(ZoomEntree, CadreEnLigneOuEnColonneEtLignesDeNoeuds) {
  module m("zoomer_cascade");
  const essai::graine_imposee g(1001);
  auto liste = ligne(essai::liste_de({essai::zone_essai{}}, 0));
  auto tirages = doubles(6, 0);
  auto dx = scalaire(0.25), r = scalaire(0.2);
  // The same four values in both orientations; the checks in the loop are identical, so the shape
  // of the frame vector must not affect the result.
  tableau cadres[2] = {ligne({1, 1, 1.0, 0.5}), colonne({1, 1, 1.0, 0.5})};
  for (const tableau& cadre : cadres) {
    // The same scalar serves as r_min and r_min_prec. Equality is accepted and leaves no size
    // range to draw from, hence the count of 0 in the text.
    const resultat res = m.appeler(5, {cadre.get(), dx.get(), r.get(), r.get(), tirages.get(),
                                       liste.get()});
    ASSERT_FALSE(res.erreur) << res.message;
    ASSERT_EQ(res.sorties.size(), 5u);
    EXPECT_EQ(mxGetM(res.sorties[0].get()), 3u);  // ny = trunc(0.5/0.25) + 1
    EXPECT_EQ(mxGetN(res.sorties[0].get()), 5u);
    // Node coordinates start at 0 although the frame's corner is at (1, 1): they are relative to
    // the corner, like the returned draws.
    EXPECT_EQ(valeurs(res.sorties[3].get()), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(valeurs(res.sorties[4].get()), (std::vector<double>{0, 0.25, 0.5}));
    EXPECT_EQ(res.texte, "nombre de points tires : 0\n");
  }
}

TEST(ZoomEntree, NombreDePointsHorsDesEntiers32BitsRefuse) {
  module m("zoomer_cascade");
  const essai::graine_imposee g(1002);
  essai::zone_essai dense;
  dense.densite = 1e9;
  auto liste = ligne(essai::liste_de({dense}, 0));
  auto tirages = doubles(6, 0);
  auto cadre = ligne({0, 0, 10, 10});
  // The grid is a modest 21 by 21, so the refusal can come only from the number of points: 2e9/pi
  // * 1e8 * 10.5 * 10.5 is about 7e18, far above 2147483647.
  auto dx = scalaire(0.5), r_min = scalaire(1e-4), r_prec = scalaire(0.5);
  const resultat r = m.appeler(3, {cadre.get(), dx.get(), r_min.get(), r_prec.get(),
                                   tirages.get(), liste.get()});
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message,
            "Le nombre de points a tirer dans une zone depasse la capacite d'un entier 32 bits !");
  // The count is tested before the outputs exist, so nothing has to be released.
  EXPECT_EQ(r.tableaux_liberes, 0u);
  EXPECT_FALSE(r.exception_etrangere);
}

// Values of the frame and dx that are not finite: the corner and an infinite dx at their
// own step; a size or a dx that is not a number leaves no grid, refused as before.
TEST(ZoomEntree, CadreEtDxNonFinis) {
  module m("zoomer_cascade");
  const essai::graine_imposee graine(1003u);
  auto liste = ligne(essai::liste_de({essai::zone_essai{}}, 0));
  auto tirages = doubles(6, 0);
  auto r = scalaire(0.2);
  const char* const coin = "x_cadre et y_cadre doivent etre finis !";
  const char* const grille = "Le cadre du zoom et dx ne donnent pas une grille valide !";
  // A case may hold several faults, and the message tells which check comes first: the third has a
  // bad corner, an infinite width and an infinite dx, and the corner must win.
  struct cas {
    std::vector<double> cadre;
    double dx;
    const char* message;
  } table[] = {
      {{INFINITY, 0, 1, 1}, 0.25, coin},
      {{0, NAN, 1, 1}, 0.25, coin},
      {{-INFINITY, NAN, INFINITY, 1}, INFINITY, coin},
      {{0, 0, INFINITY, 1}, 0.25, grille},
      {{0, 0, 1, NAN}, 0.25, grille},
      {{0, 0, 1, 1}, NAN, grille},
      {{0, 0, 1, 1}, INFINITY, "dx doit etre fini !"},
      {{0, 0, 1, 1}, 1e300, nullptr},  // a finite step larger than the frame: one node
  };
  for (const cas& c : table) {
    auto cadre = ligne(c.cadre);
    auto dx = scalaire(c.dx);
    const resultat res =
        m.appeler(3, {cadre.get(), dx.get(), r.get(), r.get(), tirages.get(), liste.get()});
    EXPECT_FALSE(res.exception_etrangere);
    // A step of 1e300 is finite, and trunc(1/1e300) + 1 = 1 node a side is a valid grid, so that
    // call must succeed.
    if (c.message == nullptr) {
      EXPECT_FALSE(res.erreur) << res.message;
      continue;
    }
    EXPECT_TRUE(res.erreur) << c.message;
    EXPECT_EQ(res.message, c.message) << c.cadre[0] << " " << c.cadre[1] << " " << c.dx;
    EXPECT_EQ(res.tableaux_liberes, 0u);
  }
}

// The zone list does not hold the simulated domain: a frame beyond it is accepted, and
// there the field is made of the new pulses alone.
TEST(ZoomEntree, CadreHorsDuDomaineNeTientQueLesNouvellesImpulsions) {
  module sim("simuler_cascade");
  module zoom("zoomer_cascade");
  const essai::graine_imposee graine(1004u);
  // The simulation stops at size 0.1 and the zoom receives this same r_min as its r_min_prec. New
  // pulses therefore start where the old ones end, without gap or overlap.
  auto un = scalaire(1), r_min = scalaire(0.1), dx = scalaire(1.0 / 16), loi = scalaire(3);
  auto parametres = ligne({0.5, 0, 1}), motif = scalaire(2), angle = scalaire(0);
  const resultat s = sim.appeler(3, {un.get(), un.get(), r_min.get(), dx.get(), loi.get(),
                                     parametres.get(), motif.get(), angle.get()});
  ASSERT_FALSE(s.erreur) << s.message;
  // With no old draws to discard, the rest of the test would prove nothing.
  ASSERT_GT(mxGetN(s.sorties[1].get()), 0u);
  // The simulated domain has side 1, and this frame, even widened by 0.5, starts at 4.5, so no old
  // draw passes the frame test.
  auto cadre = ligne({5, 5, 1, 1});
  auto r_fin = scalaire(0.05);
  const resultat z = zoom.appeler(3, {cadre.get(), dx.get(), r_fin.get(), r_min.get(),
                                      s.sorties[1].get(), s.sorties[2].get()});
  ASSERT_FALSE(z.erreur) << z.message;
  const std::vector<essai::tirage> t = essai::tirages_de(z.sorties[1].get());
  ASSERT_FALSE(t.empty());
  for (const essai::tirage& k : t) {
    EXPECT_GE(k.r, 0.05);
    EXPECT_LT(k.r, 0.1);  // no old draw of sizes [0.1, 1) reaches the frame
  }
  // Every draw returned is new, so the printed count equals the size of the output with nothing
  // subtracted.
  EXPECT_EQ(z.texte, "nombre de points tires : " + std::to_string(t.size()) + "\n");
}
