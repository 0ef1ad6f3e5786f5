// The parametric bootstrap of ajuster_cascade: the same bytes on one thread and many
// for a seeded call, a small calibration table (five of the recovery table's parameter
// sets, four seeded ensembles of eight 257 x 257 fields each, 20 replicates) whose
// parameters lie within two bootstrap errors of the truth as often as the normal law
// says, within its binomial standard error; and the first two ensembles of each hidden
// set of the published calibration table (python/cascade/calibration_ajustement.py,
// stacks of eight 257 x 257 fields, the same seeds), fitted with the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hote/environnement_essai.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "recuperation.h"
#include "simuler_cascade/simulation_essai.h"

namespace {

// n fields of the case over [0, 1]^2, dx = r_min = 1/256, seeds graine, graine + 1, ...
std::vector<double> pile_de(const hote_local::module& simulation, const cas_recuperation& c, int n, uint32_t graine) {
  const essai_simulation::demande d = demande_du_cas(c, 1.0);
  std::vector<double> pile;
  for (int k = 0; k < n; ++k) {
    const hote_local::resultat r = essai_simulation::appeler(simulation, d, 3, graine + static_cast<uint32_t>(k));
    EXPECT_FALSE(r.erreur) << r.message;
    const std::vector<double> Qr = hote_local::valeurs(r.sorties[0].get());
    pile.insert(pile.end(), Qr.begin(), Qr.end());
  }
  return pile;
}

// n fields 257 x 257 of the case fitted with the defaults (six inputs).
hote_local::resultat ajuster_par_defaut(const hote_local::module& ajustement, const cas_recuperation& c,
                                        const std::vector<double>& pile, int n) {
  const hote_local::tableau champs = hote_local::pile_doubles(257, 257, static_cast<std::size_t>(n), pile);
  const hote_local::tableau dx = hote_local::scalaire(1.0 / 256), loi = hote_local::scalaire(c.type_loi);
  const hote_local::tableau motif = hote_local::scalaire(c.motif), angle = hote_local::scalaire(c.angle);
  const hote_local::tableau forme =
      c.forme.empty() ? hote_local::doubles(0, 0) : hote_local::doubles(c.forme.size(), 1, c.forme);
  return ajustement.appeler(2, {champs.get(), dx.get(), loi.get(), motif.get(), angle.get(), forme.get()});
}

hote_local::resultat ajuster(const hote_local::module& ajustement, const cas_recuperation& c,
                             const std::vector<double>& pile, int n, double repliques) {
  const hote_local::tableau champs = hote_local::pile_doubles(257, 257, static_cast<std::size_t>(n), pile);
  const hote_local::tableau dx = hote_local::scalaire(1.0 / 256), loi = hote_local::scalaire(c.type_loi);
  const hote_local::tableau motif = hote_local::scalaire(c.motif), angle = hote_local::scalaire(0.0);
  const hote_local::tableau forme =
      c.forme.empty() ? hote_local::doubles(0, 0) : hote_local::doubles(c.forme.size(), 1, c.forme);
  const hote_local::tableau vide = hote_local::doubles(0, 0), erreurs = hote_local::scalaire(repliques);
  return ajustement.appeler(2, {champs.get(), dx.get(), loi.get(), motif.get(), angle.get(), forme.get(), vide.get(),
                                vide.get(), vide.get(), vide.get(), vide.get(), erreurs.get()});
}

}  // namespace

TEST(BootstrapEnsembles, MemesOctetsSurChaqueNombreDeFils) {
  hote_local::module simulation("simuler_cascade");
  hote_local::module ajustement("ajuster_cascade");
  const cas_recuperation c = cas_de_recuperation()[4];  // law 3, disc
  const std::vector<double> pile = pile_de(simulation, c, 4, 321);
  const essai::graine_imposee graine(99);
  std::vector<std::vector<double>> sorties;
  for (const char* fils : {"1", "3", "8"}) {
    const essai::variable_posee v("CASCADE_THREADS", fils);
    const hote_local::resultat r = ajuster(ajustement, c, pile, 4, 12);
    ASSERT_FALSE(r.erreur) << r.message;
    std::vector<double> s = hote_local::valeurs(r.sorties[0].get());
    const std::vector<double> e = hote_local::valeurs(r.sorties[1].get());
    s.insert(s.end(), e.begin(), e.end());
    sorties.push_back(s);
  }
  for (std::size_t k = 1; k < sorties.size(); ++k)
    EXPECT_EQ(std::memcmp(sorties[0].data(), sorties[k].data(), sorties[0].size() * sizeof(double)), 0) << k;
  // Another seed, other replicates: other errors.
  const essai::graine_imposee autre(100);
  const hote_local::resultat r = ajuster(ajustement, c, pile, 4, 12);
  EXPECT_NE(hote_local::valeurs(r.sorties[1].get())[0], sorties[0][3]);
}

TEST(BootstrapEnsembles, TableDeCalibration) {
  hote_local::module simulation("simuler_cascade");
  hote_local::module ajustement("ajuster_cascade");
  const std::vector<cas_recuperation> tous = cas_de_recuperation();
  const std::vector<cas_recuperation> table = {tous[1], tous[2], tous[4], tous[5], tous[8]};
  const int ensembles = 4, champs = 8;
  int dedans = 0, total = 0;
  uint32_t graine = 60000u;
  for (const cas_recuperation& c : table) {
    SCOPED_TRACE(c.nom);
    for (int e = 0; e < ensembles; ++e) {
      const std::vector<double> pile = pile_de(simulation, c, champs, graine);
      const essai::graine_imposee g(graine + 777u);
      graine += static_cast<uint32_t>(champs);
      const hote_local::resultat r = ajuster(ajustement, c, pile, champs, 20);
      ASSERT_FALSE(r.erreur) << r.message;
      const std::vector<double> p = hote_local::valeurs(r.sorties[0].get());
      const std::vector<double> s = hote_local::valeurs(r.sorties[1].get());
      for (int k = 0; k < 3; ++k) {
        if (!(s[k] > 0.0) || !std::isfinite(s[k])) continue;
        const double z = (p[k] - c.parametres[k]) / s[k];
        dedans += std::fabs(z) <= 2.0 ? 1 : 0;
        ++total;
        std::printf("%-24s parameter %d: true %7.4f fitted %8.4f +- %7.4f z %+.2f\n", c.nom, k + 1,
                    c.parametres[k], p[k], s[k], z);
      }
    }
  }
  std::printf("within two bootstrap errors: %d of %d\n", dedans, total);
  // Two errors hold 95.45 % of a normal law; the fraction of total parameters is known
  // to sqrt(0.9545 * 0.0455 / total), about 2.3 % for 84: three of those below.
  const double attendu = 0.9545, erreur = std::sqrt(attendu * (1 - attendu) / total);
  EXPECT_GE(static_cast<double>(dedans) / total, attendu - 3 * erreur);
}

TEST(BootstrapEnsembles, CalibrationDesJeuxCaches) {
  hote_local::module simulation("simuler_cascade");
  hote_local::module ajustement("ajuster_cascade");
  const std::vector<cas_recuperation> table = cas_de_calibration();
  const int ensembles = 2, champs = 8;
  int dedans = 0, total = 0, mediocres = 0, ajustements = 0;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const cas_recuperation& c = table[k];
    SCOPED_TRACE(c.nom);
    for (int e = 0; e < ensembles; ++e) {
      const uint32_t graine = 300000u + 1000u * static_cast<uint32_t>(k) + 10u * static_cast<uint32_t>(e);
      const std::vector<double> pile = pile_de(simulation, c, champs, graine);
      const essai::graine_imposee g(graine + 777u);
      const hote_local::resultat r = ajuster_par_defaut(ajustement, c, pile, champs);
      ASSERT_FALSE(r.erreur) << r.message;
      ++ajustements;
      for (const std::string& a : r.avertissements) mediocres += a.find("mediocre") != std::string::npos ? 1 : 0;
      const std::vector<double> p = hote_local::valeurs(r.sorties[0].get());
      const std::vector<double> s = hote_local::valeurs(r.sorties[1].get());
      int libres = 0;
      for (int j = 0; j < 3; ++j) {
        if (s[j] == 0.0) continue;  // held, tied or unused
        ++libres;
        // An error not given (NaN on a bound, Inf unidentified) counts as outside.
        const double z = (p[j] - c.parametres[j]) / s[j];
        dedans += std::fabs(z) <= 2.0 ? 1 : 0;
        ++total;
        std::printf("%-24s ensemble %d parameter %d: true %7.4f fitted %8.4f +- %7.4f z %+.2f\n", c.nom, e,
                    j + 1, c.parametres[j], p[j], s[j], z);
      }
      EXPECT_EQ(libres, c.libres);
    }
  }
  std::printf("within two errors: %d of %d; residual warnings on %d of %d fits\n", dedans, total, mediocres,
              ajustements);
  // Two errors hold 95.45 % of a normal law; over total parameters the fraction is known
  // to sqrt(0.9545 * 0.0455 / total), 3.1 % for 46: three of those below.
  const double attendu = 0.9545, erreur = std::sqrt(attendu * (1 - attendu) / total);
  EXPECT_GE(static_cast<double>(dedans) / total, attendu - 3 * erreur);
}
