// The normalised field has expectation 1 at every node. For the disc motif the count of
// pulses covering a node has mean densite·ln(1/r_min). Both spatial means, over a large
// domain and several seeds, are compared with their exact expectations under the
// sampling model (N independent candidates), within four standard deviations of the
// mean computed from the model's node-to-node covariances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "oracle/champ_oracle.h"
#include "simulation_essai.h"
#include "tirages/constantes.h"

using namespace essai_simulation;

namespace {

const double pi_ = cascade::pi_decimal;

// Area of the lens shared by two discs of radius R whose centres are rho apart.
double lentille(double R, double rho) {
  if (rho >= 2 * R) return 0.0;
  return 2 * R * R * std::acos(rho / (2 * R)) - (rho / 2) * std::sqrt(4 * R * R - rho * rho);
}

// Mean over the pulse sizes (1/r² uniform on [1, 1/r_min²]) of the area of centres for
// which a disc pulse covers two nodes rho apart (rho = 0: a single node).
double aire_moyenne(double r_min, double rho) {
  const int pas = 4000;
  const double haut = 1.0 / (r_min * r_min);
  double somme = 0.0;
  for (int k = 0; k < pas; ++k) {
    const double u = 1.0 + (haut - 1.0) * (k + 0.5) / pas;
    somme += lentille(0.5 / std::sqrt(u), rho);
  }
  return somme / pas;
}

struct statistiques {
  double esperance;  // of one node's value
  double ecart_type_moyenne;  // of the spatial mean over one simulation
};

// One candidate covers node a with probability p, both a and b with p_ab. With m1 and m2
// the factor's first two moments when covered (1 when not), a node's value has mean
// (1 + p(m1 - 1))^N and two nodes have E[ab] = (1 + p_ab(m2 - 1) + 2(p - p_ab)(m1 - 1))^N.
statistiques modele(const demande& d, int32_t N, int32_t nx, int32_t ny, double m1, double m2,
                    double echelle) {
  const double aire = (d.x_max + 1.0) * (d.y_max + 1.0);
  const double p = aire_moyenne(d.r_min, 0.0) / aire;
  const double esperance = std::pow(1.0 + p * (m1 - 1.0), N) * echelle;
  double somme = 0.0;
  const int portee = static_cast<int>(std::ceil(1.0 / d.dx));
  for (int di = -portee; di <= portee; ++di) {
    for (int dj = -portee; dj <= portee; ++dj) {
      const double rho = d.dx * std::sqrt(double(di * di + dj * dj));
      if (rho >= 1.0) continue;
      const double p_ab = aire_moyenne(d.r_min, rho) / aire;
      const double produit =
          std::pow(1.0 + p_ab * (m2 - 1.0) + 2.0 * (p - p_ab) * (m1 - 1.0), N) * echelle * echelle;
      const double paires = double(nx - std::abs(di)) * double(ny - std::abs(dj));
      somme += paires * (produit - esperance * esperance);
    }
  }
  const double M = double(nx) * ny;
  return {esperance, std::sqrt(std::max(somme, 0.0)) / M};
}

// The same for the coverage count: mean N·p, covariance N(p_ab - p²).
statistiques modele_comptage(const demande& d, int32_t N, int32_t nx, int32_t ny) {
  const double aire = (d.x_max + 1.0) * (d.y_max + 1.0);
  const double p = aire_moyenne(d.r_min, 0.0) / aire;
  double somme = 0.0;
  const int portee = static_cast<int>(std::ceil(1.0 / d.dx));
  for (int di = -portee; di <= portee; ++di)
    for (int dj = -portee; dj <= portee; ++dj) {
      const double rho = d.dx * std::sqrt(double(di * di + dj * dj));
      if (rho >= 1.0) continue;
      const double p_ab = aire_moyenne(d.r_min, rho) / aire;
      somme += double(nx - std::abs(di)) * double(ny - std::abs(dj)) * N * (p_ab - p * p);
    }
  const double M = double(nx) * ny;
  return {N * p, std::sqrt(std::max(somme, 0.0)) / M};
}

struct cas_loi {
  const char* nom;
  double type_loi;
  std::vector<double> parametres;
  double m1, m2;  // E[W], E[W²]
  double L;
};

}  // namespace

TEST(SimulerCascadeEsperance, MoyenneDuChampEgaleAUn) {
  hote_local::module m("simuler_cascade");
  const double mu = -0.1, sigma2 = 0.2;
  const double m1_lognormale = std::exp(mu + sigma2 / 2);
  const cas_loi lois[] = {
      {"constante", 3, {0.5, 0, 1.0}, 0.5, 0.25, 1.0 * (1.0 - 0.5)},
      {"puissance d'une uniforme", 2, {1.0, 0, 1.0}, 1.0, 4.0 / 3.0, 0.0},
      {"log-normale", 1, {mu, sigma2, 1.0}, m1_lognormale, std::exp(2 * mu + 2 * sigma2),
       1.0 * (1.0 - m1_lognormale)},
  };
  const int graines = 4;
  uint32_t premiere_graine = 5000u;
  for (const cas_loi& l : lois) {
    premiere_graine += 100u;  // each law on its own streams
    demande d;
    d.x_max = 20.0;
    d.y_max = 20.0;
    d.dx = 0.25;
    d.r_min = 0.1;
    d.motif = 2;
    d.type_loi = l.type_loi;
    d.parametres = l.parametres;
    const int32_t nx = 81, ny = 81;
    const double c = 1.0 / (d.r_min * d.r_min) - 1.0;
    const int32_t N = static_cast<int32_t>(
        ((2.0 * d.parametres[2]) / pi_) * c * (d.x_max + 1.0) * (d.y_max + 1.0) + 0.5);
    const statistiques champ = modele(d, N, nx, ny, l.m1, l.m2, 1.0 / std::pow(d.r_min, l.L));
    const statistiques comptage = modele_comptage(d, N, nx, ny);
    // The model's expectations are those the normalisation aims at.
    EXPECT_NEAR(champ.esperance, 1.0, 1e-3) << l.nom;
    EXPECT_NEAR(comptage.esperance, d.parametres[2] * std::log(1.0 / d.r_min), 1e-3) << l.nom;

    const oracle::formes sans_formes;
    double somme_champ = 0.0, somme_comptes = 0.0;
    for (int g = 0; g < graines; ++g) {
      const hote_local::resultat r = appeler(m, d, 3, premiere_graine + 17u * g);
      ASSERT_FALSE(r.erreur) << r.message;
      const std::vector<double> Qr = hote_local::valeurs(r.sorties[0].get());
      ASSERT_EQ(Qr.size(), static_cast<std::size_t>(nx) * ny);
      for (double v : Qr) somme_champ += v;
      // Coverage counts of the returned discs.
      for (const cascade::tirage& t : tirages_de(r.sorties[1].get())) {
        const oracle::impulsion p = oracle::preparer(t, sans_formes);
        const oracle::bornes b = oracle::bornes_noeuds(t, d.dx, nx, ny);
        for (int i = b.i_min; i <= b.i_max; ++i)
          for (int j = b.j_min; j <= b.j_max; ++j)
            somme_comptes +=
                oracle::effet_noeud(p, sans_formes, i * d.dx - t.x, j * d.dx - t.y).couvre;
      }
    }
    const double M = double(nx) * ny * graines;
    const double tolerance_champ = 4.0 * champ.ecart_type_moyenne / std::sqrt(double(graines));
    const double tolerance_comptes = 4.0 * comptage.ecart_type_moyenne / std::sqrt(double(graines));
    EXPECT_NEAR(somme_champ / M, champ.esperance, tolerance_champ) << l.nom;
    EXPECT_NEAR(somme_comptes / M, comptage.esperance, tolerance_comptes) << l.nom;
    // The tolerances stay meaningful: a few percent at most.
    EXPECT_LT(tolerance_champ, 0.1) << l.nom;
    EXPECT_LT(tolerance_comptes, 0.1) << l.nom;
  }
}
