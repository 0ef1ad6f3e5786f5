// Fractional integration: the 2-D transforms (direct and of the mirrored period) against
// a direct sum, the integration against the complex transform of its whole period, the spectral slope of integrated noise, the inverse order giving the
// field back, H = 0, the same bytes on every thread setting and the vector forms, a
// stack page by page, and integrer_champ's refusals in order.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "analyse/fourier.h"
#include "analyse/integration.h"
#include "analyse/spectre.h"
#include "champs_essai.h"
#include "hote/environnement_essai.h"
#include "hote_local.h"
#include "outils/aide.h"
#include "parallele/portee_essai.h"

using namespace cascade;

namespace {

// The 2-D transform by its definition, sum over every node of a e^(-+2 pi i (ky i + kx j)).
std::vector<complexe> dft_directe(const std::vector<complexe>& a, std::size_t ny, std::size_t nx, bool inverse) {
  const double signe = inverse ? 1.0 : -1.0;
  std::vector<complexe> F(ny * nx);
  for (std::size_t v = 0; v < nx; ++v)
    for (std::size_t u = 0; u < ny; ++u) {
      complexe s = 0.0;
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = 0; i < ny; ++i) {
          const double phase = 2.0 * M_PI * (static_cast<double>((u * i) % ny) / ny + static_cast<double>((v * j) % nx) / nx);
          s += a[i + j * ny] * std::polar(1.0, signe * phase);
        }
      F[u + v * ny] = s;
    }
  return F;
}

std::vector<double> integrer_copie(const std::vector<double>& champ, std::size_t ny, std::size_t nx,
                                   double H, double dx, bool periodique) {
  std::vector<double> sortie(ny * nx);
  portee_appel portee(essai::reglage_par_defaut());
  integrer(portee, champ.data(), ny, nx, demande_integration{H, dx, periodique}, sortie.data());
  return sortie;
}

double ecart_max(const std::vector<double>& a, const std::vector<double>& b) {
  double e = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) e = std::max(e, std::fabs(a[k] - b[k]));
  return e;
}

}  // namespace

TEST(Integration, TransformeeContreSommeDirecte) {
  // Sizes with factors 2 to 5, primes above 5 (the generic butterfly) and single rows
  // and columns, more than 16 rows (two blocks of gathered rows).
  struct taille { std::size_t ny, nx; };
  for (const taille t : {taille{1, 1}, taille{1, 7}, taille{6, 1}, taille{5, 12}, taille{11, 4}, taille{19, 13},
                         taille{34, 3}}) {
    SCOPED_TRACE(std::to_string(t.ny) + " x " + std::to_string(t.nx));
    const std::vector<double> r = analyse_essai::bruit(2 * t.ny * t.nx, static_cast<unsigned>(t.ny * 31 + t.nx));
    std::vector<complexe> a(t.ny * t.nx);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = complexe(r[2 * k] - 1.0, r[2 * k + 1] - 1.0);
    for (bool inverse : {false, true}) {
      const std::vector<complexe> attendu = dft_directe(a, t.ny, t.nx, inverse);
      std::vector<complexe> b(a);
      portee_appel portee(essai::reglage_par_defaut());
      transformer_2d(portee, b.data(), t.ny, t.nx, inverse);
      for (std::size_t k = 0; k < b.size(); ++k) EXPECT_LT(std::abs(b[k] - attendu[k]), 1e-12 * (t.ny * t.nx)) << k;
    }
  }
}

TEST(Integration, TransformeeMiroirContreSommeDirecte) {
  // The mirrored period built node by node and summed directly: its transform is real
  // and its first ny x nx values are the mirrored transform's. Odd and even counts of
  // columns and of rows in a block (a sequence alone in its pair).
  struct taille { std::size_t ny, nx; };
  for (const taille t : {taille{2, 2}, taille{2, 7}, taille{9, 4}, taille{19, 13}, taille{35, 6}}) {
    SCOPED_TRACE(std::to_string(t.ny) + " x " + std::to_string(t.nx));
    const std::size_t Ny = 2 * (t.ny - 1), Nx = 2 * (t.nx - 1);
    std::vector<double> r = analyse_essai::bruit(t.ny * t.nx, static_cast<unsigned>(t.ny * 7 + t.nx));
    std::vector<complexe> periode(Ny * Nx);
    for (std::size_t j = 0; j < Nx; ++j)
      for (std::size_t i = 0; i < Ny; ++i)
        periode[i + j * Ny] = r[(i < t.ny ? i : Ny - i) + (j < t.nx ? j : Nx - j) * t.ny];
    const std::vector<complexe> attendu = dft_directe(periode, Ny, Nx, false);
    portee_appel portee(essai::reglage_par_defaut());
    transformer_2d_miroir(portee, r.data(), t.ny, t.nx);
    for (std::size_t j = 0; j < t.nx; ++j)
      for (std::size_t i = 0; i < t.ny; ++i) {
        EXPECT_LT(std::fabs(attendu[i + j * Ny].imag()), 1e-11 * (Ny * Nx));
        EXPECT_LT(std::fabs(r[i + j * t.ny] - attendu[i + j * Ny].real()), 1e-12 * (Ny * Nx)) << i << ", " << j;
      }
  }
}

TEST(Integration, CommeLaTransformeeComplexeDeLaPeriode) {
  // The oracle: the whole period (the field, or its mirror extension) built node by
  // node, its complex transform, every mode multiplied by |k|^-H (1 at k = 0), the
  // inverse, the real part of its first ny x nx nodes. Odd and even sizes (an odd
  // number of nodes, a sequence alone in its pair), a single cosine pair (2 nodes) and
  // more than 16 rows (two gathered blocks).
  struct taille { std::size_t ny, nx; };
  const double H = 0.55, dx = 0.01;
  for (const taille t : {taille{2, 2}, taille{2, 7}, taille{4, 5}, taille{9, 4}, taille{19, 13}, taille{35, 6},
                         taille{17, 33}})
    for (bool periodique : {true, false}) {
      SCOPED_TRACE(std::to_string(t.ny) + " x " + std::to_string(t.nx) + (periodique ? " periodic" : " mirrored"));
      const std::vector<double> r = analyse_essai::bruit(t.ny * t.nx, static_cast<unsigned>(t.ny * 13 + t.nx));
      const std::size_t Ny = periodique ? t.ny : 2 * (t.ny - 1), Nx = periodique ? t.nx : 2 * (t.nx - 1);
      std::vector<complexe> periode(Ny * Nx);
      for (std::size_t j = 0; j < Nx; ++j)
        for (std::size_t i = 0; i < Ny; ++i)
          periode[i + j * Ny] = r[(i < t.ny ? i : Ny - i) + (j < t.nx ? j : Nx - j) * t.ny];
      portee_appel portee(essai::reglage_par_defaut());
      transformer_2d(portee, periode.data(), Ny, Nx);
      for (std::size_t j = 0; j < Nx; ++j)
        for (std::size_t i = 0; i < Ny; ++i) {
          const double fy = frequence_discrete(i, Ny) / dx, fx = frequence_discrete(j, Nx) / dx;
          if (i != 0 || j != 0) periode[i + j * Ny] *= std::pow(std::hypot(fx, fy), -H);
        }
      transformer_2d(portee, periode.data(), Ny, Nx, true);
      const std::vector<double> I = integrer_copie(r, t.ny, t.nx, H, dx, periodique);
      for (std::size_t j = 0; j < t.nx; ++j)
        for (std::size_t i = 0; i < t.ny; ++i)
          EXPECT_NEAR(I[i + j * t.ny], periode[i + j * Ny].real() / (Ny * Nx), 1e-13) << i << ", " << j;
    }
}

TEST(Integration, PenteDuBruitIntegre) {
  // Independent noise has beta = -1; integrated by H its spectrum is E(k) |k|^-2H, so
  // beta = -1 + 2H, within four standard errors of the mean slope of 8 realisations.
  // Rings from n = 4 on, where the ring's mean of |k|^-2H is n^-2H to within 1e-2.
  const std::size_t n = 128, m = 8;
  const std::vector<double> bruit = analyse_essai::bruit(n * n * m, 23);
  portee_appel portee(essai::reglage_par_defaut());
  for (double H : {-0.4, 0.3, 0.8}) {
    std::vector<double> pile(bruit.size());
    for (std::size_t r = 0; r < m; ++r)
      integrer(portee, bruit.data() + r * n * n, n, n, demande_integration{H, 1.0, true}, pile.data() + r * n * n);
    const spectre_puissance s = calculer_spectre(portee, pile_champs{pile.data(), n, n, m}, 1.0);
    const pente_spectrale p = ajuster_spectre(s, 4.0 / n, INFINITY);
    EXPECT_GT(p.erreur_beta, 0.0);
    EXPECT_LT(std::fabs(p.beta - (-1.0 + 2.0 * H)), 4.0 * p.erreur_beta) << H << ": " << p.beta << " +- " << p.erreur_beta;
  }
}

TEST(Integration, OrdreOpposeEtHNul) {
  const std::size_t ny = 37, nx = 50;
  const std::vector<double> champ = analyse_essai::bruit(ny * nx, 5);
  for (bool periodique : {true, false})
    for (double H : {0.25, -0.6, 0.95}) {
      SCOPED_TRACE(std::to_string(H) + (periodique ? " periodic" : " mirrored"));
      const std::vector<double> aller = integrer_copie(champ, ny, nx, H, 0.01, periodique);
      EXPECT_GT(ecart_max(aller, champ), 1e-3);
      EXPECT_LT(ecart_max(integrer_copie(aller, ny, nx, -H, 0.01, periodique), champ), 1e-12);
    }
  // H = 0 is the field itself, copied.
  const std::vector<double> meme = integrer_copie(champ, ny, nx, 0.0, 0.3, false);
  EXPECT_EQ(std::memcmp(meme.data(), champ.data(), champ.size() * sizeof(double)), 0);
}

TEST(Integration, MemeOctetsSurChaqueReglage) {
  // 97 x 130: a prime size (the transform's scratch buffer) and many blocks of columns.
  const std::size_t ny = 97, nx = 130;
  const std::vector<double> valeurs = analyse_essai::bruit(ny * nx, 3);
  auto champ = hote_local::doubles(ny, nx, valeurs), H = hote_local::scalaire(0.45), dx = hote_local::scalaire(0.1);
  auto oui = hote_local::scalaire(1.0), non = hote_local::scalaire(0.0);
  struct reglage { const char *chemin, *fils, *simd; };
  const reglage reglages[] = {{"simple", nullptr, nullptr}, {nullptr, "1", nullptr}, {nullptr, "2", nullptr},
                              {nullptr, "3", nullptr},      {nullptr, nullptr, nullptr}, {nullptr, "16", "base"}};
  for (const mxArray* periodique : {oui.get(), non.get()}) {
    std::vector<double> reference;
    for (const reglage& r : reglages) {
      SCOPED_TRACE(std::string(r.chemin ? r.chemin : "-") + " " + (r.fils ? r.fils : "-") + " " + (r.simd ? r.simd : "-"));
      const essai::variable_posee chemin("CASCADE_CHEMIN", r.chemin), fils("CASCADE_THREADS", r.fils);
      const essai::variable_posee simd("CASCADE_SIMD", r.simd);
      const hote_local::module m("integrer_champ");
      const hote_local::resultat res =
          outils_test::appeler_sans_erreur(m, 1, {champ.get(), H.get(), dx.get(), periodique});
      ASSERT_EQ(res.sorties.size(), 1u);
      const mxArray* I = res.sorties[0].get();
      ASSERT_EQ(mxGetM(I), ny);
      ASSERT_EQ(mxGetN(I), nx);
      const std::vector<double> v = hote_local::valeurs(I);
      if (reference.empty()) reference = v;
      else EXPECT_EQ(std::memcmp(reference.data(), v.data(), v.size() * sizeof(double)), 0);
    }
    // The plug-in gives the core's values.
    EXPECT_EQ(reference, integrer_copie(valeurs, ny, nx, 0.45, 0.1, periodique == oui.get()));
  }
}

TEST(Integration, PileRealisationParRealisation) {
  // Each page of a stack integrated on its own: the stack's output holds the bytes of
  // each page's call, and a page of NaN refuses the whole stack.
  const std::size_t ny = 9, nx = 12, m = 3;
  const std::vector<double> valeurs = analyse_essai::bruit(ny * nx * m, 8);
  auto pile = hote_local::pile_doubles(ny, nx, m, valeurs), H = hote_local::scalaire(-0.35);
  const hote_local::module module("integrer_champ");
  const hote_local::resultat r = outils_test::appeler_sans_erreur(module, 1, {pile.get(), H.get()});
  ASSERT_EQ(r.sorties.size(), 1u);
  // Our host has no stacks: it gives the ny x (nx M) matrix of the same values.
  ASSERT_EQ(mxGetM(r.sorties[0].get()), ny);
  ASSERT_EQ(mxGetN(r.sorties[0].get()), nx * m);
  const std::vector<double> sortie = hote_local::valeurs(r.sorties[0].get());
  for (std::size_t p = 0; p < m; ++p) {
    const std::vector<double> page(valeurs.begin() + static_cast<std::ptrdiff_t>(p * ny * nx),
                                   valeurs.begin() + static_cast<std::ptrdiff_t>((p + 1) * ny * nx));
    auto champ = hote_local::doubles(ny, nx, page);
    const hote_local::resultat seule = outils_test::appeler_sans_erreur(module, 1, {champ.get(), H.get()});
    const std::vector<double> attendu = hote_local::valeurs(seule.sorties[0].get());
    EXPECT_EQ(std::memcmp(attendu.data(), sortie.data() + p * ny * nx, attendu.size() * sizeof(double)), 0) << p;
  }
  std::vector<double> trouee(valeurs);
  trouee[2 * ny * nx + 5] = NAN;
  auto pile_trouee = hote_local::pile_doubles(ny, nx, m, trouee);
  outils_test::attendre_refus(module, 1, {pile_trouee.get(), H.get()}, "Les valeurs du champ doivent etre finies !");
}

TEST(Integration, RefusDansLOrdre) {
  const hote_local::module m("integrer_champ");
  auto champ = hote_local::doubles(4, 4, std::vector<double>(16, 1.0)), demi = hote_local::scalaire(0.5);
  auto complexe_ = hote_local::de_classe(mxDOUBLE_CLASS, 4, 4, true), entier = hote_local::de_classe(mxINT32_CLASS, 4, 4);
  auto ligne = hote_local::doubles(1, 4, {1, 2, 3, 4});
  auto infini = hote_local::doubles(4, 4, {1, INFINITY}), nan_ = hote_local::doubles(4, 4, {NAN});
  auto un = hote_local::scalaire(1.0), moins_un = hote_local::scalaire(-1.0), H_nan = hote_local::scalaire(NAN);
  auto deux = hote_local::ligne({0.1, 0.2}), zero = hote_local::scalaire(0.0), vide = hote_local::doubles(0, 0);
  auto dx_inf = hote_local::scalaire(INFINITY), moitie = hote_local::scalaire(0.5);
  auto immense = hote_local::doubles(4, 4, {1e308, -1e308, 1e308}), dx_grand = hote_local::scalaire(1e300);
  const std::string compte = "Mauvais nombre d'arguments !", H_msg = "H doit etre dans ]-1, 1[ !";
  const std::string dx_msg = "dx doit etre un scalaire strictement positif et fini !";
  struct cas {
    int nlhs;
    std::vector<const mxArray*> entrees;
    std::string message;
  };
  const std::vector<cas> table = {
      {1, {champ.get()}, compte},
      {2, {champ.get(), demi.get()}, compte},
      {1, {champ.get(), demi.get(), vide.get(), vide.get(), vide.get()}, compte},
      {1, {complexe_.get(), H_nan.get()}, "Le champ doit etre un tableau reel de doubles !"},
      {1, {entier.get(), demi.get()}, "Le champ doit etre un tableau reel de doubles !"},
      {1, {ligne.get(), H_nan.get()}, "Le champ doit avoir au moins 2 x 2 noeuds !"},
      {1, {infini.get(), H_nan.get()}, "Les valeurs du champ doivent etre finies !"},
      {1, {nan_.get(), demi.get()}, "Les valeurs du champ doivent etre finies !"},
      {1, {champ.get(), un.get()}, H_msg},
      {1, {champ.get(), moins_un.get()}, H_msg},
      {1, {champ.get(), H_nan.get(), zero.get()}, H_msg},
      {1, {champ.get(), deux.get()}, H_msg},
      {1, {champ.get(), vide.get()}, H_msg},
      {1, {champ.get(), demi.get(), zero.get()}, dx_msg},
      {1, {champ.get(), demi.get(), dx_inf.get(), moitie.get()}, dx_msg},
      {1, {champ.get(), demi.get(), deux.get()}, dx_msg},
      {1, {champ.get(), demi.get(), vide.get(), moitie.get()}, "periodique doit valoir 0 ou 1 !"},
      {1, {champ.get(), demi.get(), vide.get(), deux.get()}, "periodique doit valoir 0 ou 1 !"},
      // Computed, then refused before the output is created.
      {1, {immense.get(), moitie.get(), dx_grand.get()}, "Le champ integre depasse les reels representables !"},
  };
  for (const cas& c : table) {
    SCOPED_TRACE(c.message);
    outils_test::attendre_refus(m, c.nlhs, c.entrees, c.message);
  }
}
