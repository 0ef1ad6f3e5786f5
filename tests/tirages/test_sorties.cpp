// The output arrays of a simulation (the simulation plug-in's slots) and the motif
// predicates.
#include <gtest/gtest.h>

#include <vector>

#include "hote_local.h"
#include "simuler_cascade/simulation.h"
#include "tirages/motifs.h"
#include "modes_essai.h"

using namespace cascade;
using simuler_cascade::allocation_sorties;

TEST(Sorties, ChampTiragesEtLignesDesNoeuds) {
  const std::size_t avant = hote_local::tableaux_vivants();
  {
    hote_local::appel_local hote(5);
    // Reads the slot at each call, since the slots are filled after this point; the array stays
    // owned by hote.
    auto plhs = [&](int k) { return hote.sorties[k].get(); };
    tirage* tirages = nullptr;
    double* Qr = nullptr;
    const int32_t nx = 11, ny = 4;
    const double dx = 0.1;  // 10 × 0.1 is 1, the running sum is 0.9999999999999999
    allocation_sorties(hote, 5, &tirages, 3, &Qr, nx, ny, dx);
    ASSERT_NE(plhs(0), nullptr);
    // Rows follow y and columns follow x, so M is ny and N is nx.
    EXPECT_EQ(mxGetM(plhs(0)), 4u);
    EXPECT_EQ(mxGetN(plhs(0)), 11u);
    EXPECT_EQ(Qr, mxGetPr(plhs(0)));
    EXPECT_EQ(mxGetM(plhs(1)), 6u);
    EXPECT_EQ(mxGetN(plhs(1)), 3u);
    // tirages points into the output itself, one draw per column of six doubles, so what is
    // written through it needs no copy.
    EXPECT_EQ(reinterpret_cast<double*>(tirages), mxGetPr(plhs(1)));
    // Slot 2 stays empty even though five outputs are asked for.
    EXPECT_EQ(plhs(2), nullptr);
    for (double v : hote_local::valeurs(plhs(0))) EXPECT_EQ(v, 0.0);
    for (double v : hote_local::valeurs(plhs(1))) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(mxGetM(plhs(3)), 1u);
    EXPECT_EQ(mxGetN(plhs(3)), 11u);
    EXPECT_EQ(mxGetM(plhs(4)), 1u);
    EXPECT_EQ(mxGetN(plhs(4)), 4u);
    const std::vector<double> xs = hote_local::valeurs(plhs(3));
    const std::vector<double> ys = hote_local::valeurs(plhs(4));
    for (int i = 0; i < nx; ++i) EXPECT_EQ(xs[i], static_cast<double>(i) * dx);
    EXPECT_EQ(xs[10], 1.0);
    for (int j = 0; j < ny; ++j) EXPECT_EQ(ys[j], static_cast<double>(j) * dx);
  }
  // hote has gone out of scope, so its arrays must be gone with it.
  EXPECT_EQ(hote_local::tableaux_vivants(), avant);
}

TEST(Sorties, TroisSortiesEtAucunTirage) {
  hote_local::appel_local hote(3);
  auto plhs = [&](int k) { return hote.sorties[k].get(); };
  tirage* tirages = nullptr;
  double* Qr = nullptr;
  allocation_sorties(hote, 3, &tirages, 0, &Qr, 2, 3, 0.5);
  // No draws still gives a real 6 × 0 array, not an empty slot.
  EXPECT_EQ(mxGetM(plhs(1)), 6u);
  EXPECT_EQ(mxGetN(plhs(1)), 0u);
  EXPECT_EQ(mxGetM(plhs(0)), 3u);
  EXPECT_EQ(mxGetN(plhs(0)), 2u);
  EXPECT_EQ(plhs(2), nullptr);
}

TEST(Sorties, ShapersEtCodesDeNoyau) {
  for (uint32_t m = 0; m <= 10; ++m)
    EXPECT_EQ(est_shaper(m), (m == 3 || m == 4 || m == 8) ? 1 : 0) << m;
  EXPECT_EQ(est_shaper(0xffffffffu), 0);
  // 259 is 256 + 3: cut down to eight bits it would pass for motif 3.
  EXPECT_EQ(est_shaper(259u), 0);
  // The second argument changes the kernel for carre; motifs 2 to 8 give the same one for 0 and 1.
  EXPECT_EQ(code_noyau_de(motif_impulsion::carre, 0), type_de_noyau::carre);
  EXPECT_EQ(code_noyau_de(motif_impulsion::carre, 1), type_de_noyau::carre_tourne);
  for (int32_t m = 2; m <= 8; ++m) {
    EXPECT_EQ(code_noyau_de(essai::motif(m), 0), essai::noyau(m));
    EXPECT_EQ(code_noyau_de(essai::motif(m), 1), essai::noyau(m));
  }
}
