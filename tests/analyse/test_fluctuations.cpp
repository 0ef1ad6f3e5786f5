// The fluctuation estimators: Haar fluctuations and increments of a plane (exact moments
// and xi(q) = q), NaN nodes left out against a count by hand, the stack's jackknife
// against the stacks less each realisation, the threaded path against the plain one
// byte for byte; xi(q) of Gaussian fields and of integrated cascades of known H against
// q·H - Kn(q) within four standard errors of their ensembles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analyse/fluctuations.h"
#include "analyse/integration.h"
#include "analyse/statistiques.h"
#include "analyse/theorie.h"
#include "champs_essai.h"
#include "hote_local.h"
#include "modes_essai.h"
#include "parallele/portee_essai.h"
#include "simuler_cascade/simulation_essai.h"

using namespace cascade;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

demande_analyse demande_fluctuations(std::vector<double> ordres, std::vector<int32_t> cotes, double dx) {
  demande_analyse d;
  d.ordres = std::move(ordres);
  d.cotes = std::move(cotes);
  d.garder.assign(d.cotes.size(), true);
  d.dx = dx;
  return d;
}

// The plane phi(i, j) = a·i + b·j, column-major.
std::vector<double> plan(std::size_t ny, std::size_t nx, double a, double b) {
  std::vector<double> v(ny * nx);
  for (std::size_t j = 0; j < nx; ++j)
    for (std::size_t i = 0; i < ny; ++i) v[i + j * ny] = a * static_cast<double>(i) + b * static_cast<double>(j);
  return v;
}

bool octets_egaux(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Fields of known H: independent Gaussian noise (H = -1 in two dimensions) integrated
// twice by (H + 1)/2, so their fluctuations scale as l^(qH).
std::vector<double> gaussiens(portee_appel& portee, std::size_t cote, std::size_t n, double H, unsigned graine) {
  std::mt19937 gen(graine);
  std::normal_distribution<double> g;
  const std::size_t noeuds = cote * cote;
  std::vector<double> pile(noeuds * n), bruit(noeuds), demi(noeuds);
  const demande_integration moitie{(H + 1.0) / 2.0, 1.0 / static_cast<double>(cote - 1), false};
  for (std::size_t r = 0; r < n; ++r) {
    for (double& v : bruit) v = g(gen);
    integrer(portee, bruit.data(), cote, cote, moitie, demi.data());
    integrer(portee, demi.data(), cote, cote, moitie, pile.data() + r * noeuds);
  }
  return pile;
}

}  // namespace

// A plane's Haar fluctuations are b·s/2 and a·s/2 at every box of even side s, its
// increments b·s and a·s: moments by hand, and xi(q) = q for the Haar fluctuations.
TEST(Fluctuations, PlanExact) {
  portee_appel portee{essai::reglage_par_defaut()};
  const std::size_t ny = 40, nx = 36;
  const double a = 0.5, b = -1.0;
  const std::vector<double> champ = plan(ny, nx, a, b);
  const std::vector<double> ordres{0.0, 0.5, 1.0, 2.0};
  const std::vector<int32_t> cotes{1, 2, 4, 6, 8};
  const moments_realisation h =
      moments_de_fluctuations(portee, champ.data(), ny, nx, cotes, ordres, type_fluctuation::haar);
  const moments_realisation inc =
      moments_de_fluctuations(portee, champ.data(), ny, nx, cotes, ordres, type_fluctuation::increments);
  EXPECT_EQ(h.n_boites[0], 0.0);
  EXPECT_TRUE(std::isnan(h.moments[0]));
  for (std::size_t c = 1; c < cotes.size(); ++c) {
    const double s = cotes[c];
    EXPECT_EQ(h.n_boites[c], 2.0 * std::floor(ny / s) * std::floor(nx / s));
    const double nxp = ny * (nx - s), nyp = (ny - s) * nx;
    EXPECT_EQ(inc.n_boites[c], nxp + nyp);
    for (std::size_t k = 0; k < ordres.size(); ++k) {
      const double q = ordres[k];
      const double haar = (std::pow(std::fabs(b) * s / 2, q) + std::pow(a * s / 2, q)) / 2;
      const double increments = (nxp * std::pow(std::fabs(b) * s, q) + nyp * std::pow(a * s, q)) / (nxp + nyp);
      EXPECT_NEAR(h.moments[k + ordres.size() * c], haar, 1e-12 * haar) << s << " " << q;
      EXPECT_NEAR(inc.moments[k + ordres.size() * c], increments, 1e-12 * increments) << s << " " << q;
    }
  }
  const pile_champs p{champ.data(), ny, nx, 1};
  const estimation_xi xi = analyser_fluctuations(portee, p, demande_fluctuations(ordres, cotes, 0.1),
                                                 type_fluctuation::haar);
  for (std::size_t k = 0; k < ordres.size(); ++k) EXPECT_NEAR(xi.xi[k], ordres[k], 1e-12);
}

// A NaN leaves out the Haar box holding it and the increments reaching it.
TEST(Fluctuations, NaNLaissesDeCote) {
  portee_appel portee{essai::reglage_par_defaut()};
  const std::size_t ny = 12, nx = 10;
  std::vector<double> champ = plan(ny, nx, 1.0, 2.0);
  champ[5 + 3 * ny] = nan_;  // row 5, column 3
  const std::vector<double> ordres{1.0};
  const moments_realisation h =
      moments_de_fluctuations(portee, champ.data(), ny, nx, {2, 4}, ordres, type_fluctuation::haar);
  EXPECT_EQ(h.n_boites[0], 2.0 * (6 * 5 - 1));
  EXPECT_EQ(h.n_boites[1], 2.0 * (3 * 2 - 1));
  EXPECT_NEAR(h.moments[0], (1.0 + 2.0) / 2, 1e-14);  // every fluctuation left is 1 or 2
  const moments_realisation inc =
      moments_de_fluctuations(portee, champ.data(), ny, nx, {3}, ordres, type_fluctuation::increments);
  // Along the rows: the node pairs (5, 0)-(5, 3) and (5, 3)-(5, 6); down the columns:
  // (2, 3)-(5, 3) and (5, 3)-(8, 3).
  EXPECT_EQ(inc.n_boites[0], ny * (nx - 3) - 2.0 + (ny - 3) * nx - 2.0);
}

// The error of a stack's xi is the jackknife of xi refitted from the stack less each
// realisation; one field's is the regression's.
TEST(Fluctuations, JackknifeDeLaPile) {
  portee_appel portee{essai::reglage_par_defaut()};
  const std::size_t cote = 48, noeuds = cote * cote;
  const std::vector<double> pile = analyse_essai::bruit(noeuds * 3, 21);
  const demande_analyse d = demande_fluctuations({0.5, 1.0, 2.0}, {2, 4, 8, 16}, 1.0 / 48);
  for (type_fluctuation type : {type_fluctuation::haar, type_fluctuation::increments}) {
    const estimation_xi tout = analyser_fluctuations(portee, pile_champs{pile.data(), cote, cote, 3}, d, type);
    std::vector<std::vector<double>> sans;
    for (std::size_t r = 0; r < 3; ++r) {
      std::vector<double> deux;
      for (std::size_t k = 0; k < 3; ++k)
        if (k != r) deux.insert(deux.end(), pile.begin() + static_cast<std::ptrdiff_t>(k * noeuds),
                                pile.begin() + static_cast<std::ptrdiff_t>((k + 1) * noeuds));
      sans.push_back(analyser_fluctuations(portee, pile_champs{deux.data(), cote, cote, 2}, d, type).xi);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      const double e = erreur_jackknife({sans[0][k], sans[1][k], sans[2][k]});
      EXPECT_GT(e, 0.0);
      EXPECT_NEAR(tout.erreur_xi[k], e, 1e-12 * e);
    }
    const estimation_xi un = analyser_fluctuations(portee, pile_champs{pile.data(), cote, cote, 1}, d, type);
    std::vector<double> x, y;
    for (std::size_t c = 0; c < d.cotes.size(); ++c) {
      x.push_back(std::log(d.cotes[c] * d.dx));
      y.push_back(std::log(un.moments[1 + 3 * c]));
    }
    const droite_ajustee dr = ajuster_droite(x, y, d.garder);
    EXPECT_EQ(un.xi[1], dr.pente);
    EXPECT_EQ(un.erreur_xi[1], dr.erreur_pente);
  }
}

// The same bytes on the plain path and at every thread count (run again under
// CASCADE_SIMD=base by ctest).
TEST(FluctuationsChemins, FilsMemesOctetsQueLeCheminSimple) {
  const std::size_t ny = 67, nx = 301;
  std::vector<double> pile = analyse_essai::bruit(ny * nx * 2, 9);
  for (std::size_t k = 0; k < pile.size(); k += 97) pile[k] = nan_;
  for (std::size_t k = 1; k < pile.size(); k += 5) pile[k] -= 1.0;  // signed values
  const pile_champs p{pile.data(), ny, nx, 2};
  const demande_analyse d = demande_fluctuations({-0.5, 0.0, 1.0, 2.0, 3.0}, {1, 2, 3, 4, 7, 16, 60}, 0.01);
  auto calculer = [&](portee_appel& portee) {
    return std::vector<estimation_xi>{analyser_fluctuations(portee, p, d, type_fluctuation::haar),
                                      analyser_fluctuations(portee, p, d, type_fluctuation::increments)};
  };
  portee_appel simple(essai::reglage(1, chemin_calcul::simple));
  const std::vector<estimation_xi> reference = calculer(simple);
  for (int32_t n_fils : {1, 2, 3, 16, nombre_coeurs()}) {
    SCOPED_TRACE(n_fils);
    portee_appel portee(essai::reglage(n_fils));
    const std::vector<estimation_xi> f = calculer(portee);
    for (std::size_t t = 0; t < 2; ++t) {
      EXPECT_TRUE(octets_egaux(f[t].moments, reference[t].moments));
      EXPECT_TRUE(octets_egaux(f[t].xi, reference[t].xi));
      EXPECT_TRUE(octets_egaux(f[t].erreur_xi, reference[t].erreur_xi));
    }
  }
}

// Gaussian fields of H = 0.3: the Haar fluctuations' xi(q) = q·H within four of their
// jackknife errors.
TEST(Fluctuations, ChampsGaussiensDeHConnu) {
  portee_appel portee{essai::reglage_par_defaut()};
  const std::size_t cote = 257, n = 8;
  const double H = 0.3;
  const std::vector<double> pile = gaussiens(portee, cote, n, H, 5);
  const demande_analyse d = demande_fluctuations({1.0, 2.0}, {4, 8, 16}, 1.0 / (cote - 1));
  const estimation_xi xi = analyser_fluctuations(portee, pile_champs{pile.data(), cote, cote, n}, d,
                                                 type_fluctuation::haar);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_GT(xi.erreur_xi[k], 0.0);
    EXPECT_NEAR(xi.xi[k], d.ordres[k] * H, 4.0 * xi.erreur_xi[k]) << d.ordres[k];
  }
}

// Seeded law-1 disc cascades integrated by H = 0.3 and 0.6: the Haar fluctuations' xi(q)
// against the theory's q·H - Kn(q) within four of their jackknife errors, at the orders
// 0.5 to 2 (beyond them the finite ensemble's estimate falls short, see the help).
TEST(Fluctuations, CascadesIntegreesDeHConnu) {
  portee_appel portee{essai::reglage_par_defaut()};
  const hote_local::module simulation("simuler_cascade");
  essai_simulation::demande dem;
  dem.x_max = dem.y_max = 1.0;
  dem.r_min = dem.dx = 1.0 / 512;
  dem.type_loi = 1;
  dem.parametres = {-0.05, 0.1, 1.5};
  dem.motif = 2;
  const std::size_t cote = 513, noeuds = cote * cote, n = 8;
  std::vector<double> flux(noeuds * n);
  for (std::size_t k = 0; k < n; ++k) {
    const hote_local::resultat r = essai_simulation::appeler(simulation, dem, 3, 700 + static_cast<uint32_t>(k));
    ASSERT_FALSE(r.erreur) << r.message;
    const std::vector<double> Qr = hote_local::valeurs(r.sorties[0].get());
    std::copy(Qr.begin(), Qr.end(), flux.begin() + static_cast<std::ptrdiff_t>(k * noeuds));
  }
  modele_cascade modele;
  modele.l.type_loi = essai::type_loi(1);
  modele.l.a = -0.05;
  modele.l.b = 0.1;
  modele.l.densite = 1.5;
  modele.forme.motif = essai::motif(2);
  const std::vector<double> ordres{0.5, 1.0, 1.5, 2.0};
  for (double H : {0.3, 0.6}) {
    SCOPED_TRACE(H);
    std::vector<double> pile(noeuds * n);
    for (std::size_t k = 0; k < n; ++k)
      integrer(portee, flux.data() + k * noeuds, cote, cote, demande_integration{H, dem.dx, false},
               pile.data() + k * noeuds);
    const plage_longueurs plage = plage_par_defaut(dem.dx, dem.dx, 1.0);
    demande_analyse d = demande_fluctuations(ordres, cotes_par_defaut(cote, cote), dem.dx);
    for (std::size_t c = 0; c < d.cotes.size(); ++c)
      d.garder[c] = d.cotes[c] * d.dx >= plage.l_min && d.cotes[c] * d.dx <= plage.l_max;
    const estimation_xi xi = analyser_fluctuations(portee, pile_champs{pile.data(), cote, cote, n}, d,
                                                   type_fluctuation::haar);
    const exposants_fluctuations theorie = calculer_exposants(modele, ordres, H);
    for (std::size_t k = 0; k < ordres.size(); ++k) {
      EXPECT_GT(xi.erreur_xi[k], 0.0);
      EXPECT_NEAR(xi.xi[k], theorie.xi_haar[k], 4.0 * xi.erreur_xi[k]) << ordres[k];
    }
  }
}
