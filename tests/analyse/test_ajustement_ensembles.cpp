// The recovery table: for ten parameter sets across the four laws and four motifs,
// fresh seeded ensembles of simuler_cascade through our host, fitted by ajuster_cascade
// with the jackknife's errors (erreurs = 0; the default bootstrap's calibration is
// test_bootstrap_ensembles.cpp's), and at least 90 % of the fitted parameters within two of their
// standard errors of the truth. Each ensemble is 16 fields of 513 x 513 nodes over
// [0, 2]^2, r_min = dx = 1/256, fitted over box sides 1/64 to 1/16 (the default range,
// where the trace moments' slopes are within about 1 % of the theory's K) at the
// orders 0.25 .. 1.5, six ensembles a set (132 parameters: the fraction within two errors
// is then known to about 2.5 %; on 160 parameters of other seeds it was 93 %).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "hote_local.h"
#include "recuperation.h"
#include "simuler_cascade/simulation_essai.h"

using namespace cascade;

TEST(AjustementEnsembles, TableDeRecuperation) {
  hote_local::module simulation("simuler_cascade");
  hote_local::module ajustement("ajuster_cascade");
  const std::vector<cas_recuperation> table = cas_de_recuperation();
  const int ensembles_par_cas = 6, champs_par_ensemble = 16;
  int dedans = 0, total = 0;
  uint32_t graine = 90000u;
  for (const cas_recuperation& c : table) {
    SCOPED_TRACE(c.nom);
    for (int ensemble = 0; ensemble < ensembles_par_cas; ++ensemble) {
      const ligne_recuperation l = recuperer(simulation, ajustement, c, champs_par_ensemble, graine);
      graine += champs_par_ensemble;
      ASSERT_TRUE(l.reussi) << l.message;
      for (int k = 0; k < 3; ++k) {
        if (!(l.erreurs[k] > 0.0)) continue;  // held, tied or unused
        const bool ok = std::fabs(l.ajustes[k] - c.parametres[k]) <= 2.0 * l.erreurs[k];
        dedans += ok ? 1 : 0;
        ++total;
        std::printf("%-24s parameter %d: true %7.4f fitted %8.4f +- %7.4f %s\n", c.nom, k + 1,
                    c.parametres[k], l.ajustes[k], l.erreurs[k], ok ? "within 2 sigma" : "OUTSIDE");
      }
    }
  }
  std::printf("within two standard errors: %d of %d\n", dedans, total);
  // Every free parameter of every set: none may be dropped as held or unidentified.
  int libres = 0;
  for (const cas_recuperation& c : table) libres += c.libres;
  EXPECT_EQ(total, ensembles_par_cas * libres);
  EXPECT_GE(dedans, 0.9 * total);
}
