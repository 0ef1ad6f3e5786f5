// The exact moments at finite r_min against ensembles of simuler_cascade, called through
// our host with explicit seeds, for every motif class and law. The nodes sampled lie 1
// apart, farther than any pulse reaches, so that no pulse covers two of them: their
// values are independent but for the fixed candidate count, whose coupling is of the
// order of one candidate's coverage probability. The sample mean of Qr^q then has the
// standard error sqrt((E[Qr^(2q)] - E[Qr^q]²)/n), both moments from the theory itself,
// and each mean must lie within four of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyse/theorie.h"
#include "simuler_cascade/simulation_essai.h"
#include "modes_essai.h"

using namespace cascade;

namespace {

struct cas_ensemble {
  const char* nom;
  double type_loi;
  std::vector<double> parametres;
  int32_t motif, angle;
  std::vector<double> forme;  // column-major, as the ninth input
  std::size_t lignes_forme;
  std::vector<double> ordres;
};

modele_cascade modele_de(const cas_ensemble& c) {
  modele_cascade m;
  m.l.type_loi = essai::type_loi(static_cast<int>(c.type_loi));
  m.l.a = c.parametres[0];
  m.l.b = c.parametres[1];
  m.l.densite = c.parametres[2];
  m.forme.motif = essai::motif(c.motif);
  m.forme.angle = c.angle;
  const std::size_t n = c.lignes_forme;
  if (c.motif == 5 || c.motif == 6) {
    m.forme.x.assign(c.forme.begin(), c.forme.begin() + n);
    m.forme.y.assign(c.forme.begin() + n, c.forme.end());
  } else if (c.motif == 7) {
    m.forme.ellipse_motif = ellipse{c.forme[0], c.forme[1], c.forme[2]};
  } else if (c.motif == 8) {
    m.forme.profil = c.forme;
  }
  return m;
}

}  // namespace

TEST(TheorieEnsembles, MomentsExactsContreSimulations) {
  hote_local::module simulation("simuler_cascade");
  const std::vector<double> triangle{-0.45, 0.45, 0.1, -0.4, -0.2, 0.45};
  const std::vector<double> losange{0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
  const cas_ensemble table[] = {
      {"disque, constante", 3, {0.5, 0, 1.0}, 2, 0, {}, 0, {1, 2}},
      {"carre fixe, puissance", 2, {0.5, 0, 1.0}, 1, 0, {}, 0, {1, 2}},
      {"carre tourne, log-normale", 1, {-0.05, 0.1, 1.0}, 1, 1, {}, 0, {1, 2}},
      {"ellipse, constante", 3, {0.7, 0, 1.0}, 7, 0, {0.4, 0.3, 0.7}, 3, {1, 2}},
      {"ellipse coupee tournee, log-normale", 1, {0.0, 0.1, 1.0}, 7, 1, {0.7, 0.5, 0.0}, 3, {1, 2}},
      {"triangle tourne, puissance", 2, {0.8, 0, 1.0}, 5, 1, triangle, 3, {1, 2}},
      {"spline, constante", 3, {0.6, 0, 1.0}, 6, 0, losange, 5, {1, 2}},
      {"cos carre, log-normale", 1, {0.0, 0.3, 1.0}, 3, 0, {}, 0, {1, 2}},
      {"exponentielle, puissance", 2, {1.0, 0, 1.0}, 4, 0, {}, 0, {1, 2}},
      {"profil, constante", 3, {0.5, 0, 2.0}, 8, 0, {0.0, 1.0, 0.5, 0.0}, 4, {1, 2}},
      {"cos carre, W0 nul", 3, {0.0, 0, 0.5}, 3, 0, {}, 0, {0.05, 0.1}},
      {"disque, log-stable", 4, {1.5, 0.1, 1.0}, 2, 0, {}, 0, {1, 2}},
      {"carre tourne, log-stable alpha 0.7", 4, {0.7, 0.1, 1.0}, 1, 1, {}, 0, {1, 2}},
      {"cos carre, log-stable alpha 1", 4, {1.0, 0.1, 1.0}, 3, 0, {}, 0, {1, 2}},
      {"profil, log-stable alpha 2", 4, {2.0, 0.05, 1.0}, 8, 0, {0.0, 1.0, 0.5, 0.0}, 4, {1, 2}},
  };
  const int realisations = 40;
  uint32_t graine = 70000u;
  for (const cas_ensemble& c : table) {
    SCOPED_TRACE(c.nom);
    essai_simulation::demande d;
    d.x_max = 20.0;
    d.y_max = 20.0;
    d.r_min = 0.1;
    d.dx = 0.5;
    d.type_loi = c.type_loi;
    d.parametres = c.parametres;
    d.motif = c.motif;
    d.angle = c.angle;
    if (!c.forme.empty()) {
      const std::size_t colonnes = (c.motif == 5 || c.motif == 6) ? 2 : 1;
      const std::size_t lignes = (c.motif == 5 || c.motif == 6) ? c.lignes_forme : c.forme.size();
      d.forme = hote_local::doubles(lignes, colonnes, c.forme);
    }
    const int32_t ny = 41;
    std::vector<double> sommes(c.ordres.size(), 0.0);
    double n = 0.0;
    for (int k = 0; k < realisations; ++k) {
      const hote_local::resultat r = essai_simulation::appeler(simulation, d, 3, graine++);
      ASSERT_FALSE(r.erreur) << r.message;
      const double* Qr = mxGetPr(r.sorties[0].get());
      // Nodes at integer coordinates: every second node of step 0.5.
      for (int32_t i = 0; i <= 40; i += 2)
        for (int32_t j = 0; j <= 40; j += 2) {
          const double v = Qr[i * ny + j];
          for (std::size_t o = 0; o < c.ordres.size(); ++o) sommes[o] += std::pow(v, c.ordres[o]);
          n += 1.0;
        }
    }
    const modele_cascade m = modele_de(c);
    for (std::size_t o = 0; o < c.ordres.size(); ++o) {
      const double q = c.ordres[o];
      const double moment = moment_exact(m, d.r_min, d.x_max, d.y_max, q);
      const double moment_double = moment_exact(m, d.r_min, d.x_max, d.y_max, 2 * q);
      const double erreur_type = std::sqrt((moment_double - moment * moment) / n);
      EXPECT_NEAR(sommes[o] / n, moment, 4 * erreur_type) << "q = " << q;
      // The check stays sharp: a few percent of the moment at most.
      EXPECT_LT(erreur_type, 0.05 * moment) << "q = " << q;
    }
  }
}

// A zoom's field, which the zoom leaves unnormalised, divided by the zone's zoom factor
// has mean 1, when the simulation zoomed into kept all its pulses (its grid step at most
// its r_min, so that every pulse's support reaches a node). The spatial means of one
// realisation are correlated, so the standard error is that of the realisations' means,
// estimated from them; each case within four of it.
TEST(TheorieEnsembles, FacteurDuZoomContreZooms) {
  hote_local::module simulation("simuler_cascade");
  hote_local::module zoom("zoomer_cascade");
  hote_local::module theorie("theorie_cascade");
  struct cas_zoom {
    const char* nom;
    double type_loi;
    std::vector<double> parametres;
    double motif;
  };
  const cas_zoom table[] = {
      {"disque, constante", 3, {0.7, 0, 1.0}, 2},
      {"carre, log-normale", 1, {-0.1, 0.2, 1.0}, 1},
      {"disque, log-stable", 4, {1.3, 0.1, 1.0}, 2},  // E[W] = 1: a factor of 1
  };
  const int realisations = 100;
  uint32_t graine = 81000u;
  for (const cas_zoom& c : table) {
    SCOPED_TRACE(c.nom);
    essai_simulation::demande d;
    d.x_max = 2.0;
    d.y_max = 2.0;
    d.r_min = 0.02;
    d.dx = 1.0 / 64;
    d.type_loi = c.type_loi;
    d.parametres = c.parametres;
    d.motif = c.motif;
    std::vector<double> moyennes;
    double facteur = 0.0;
    for (int k = 0; k < realisations; ++k) {
      const hote_local::resultat s = essai_simulation::appeler(simulation, d, 3, graine++);
      ASSERT_FALSE(s.erreur) << s.message;
      const hote_local::tableau cadre = hote_local::ligne({0.5, 0.5, 1.0, 1.0});
      const hote_local::tableau dx = hote_local::scalaire(1.0 / 64), r_min = hote_local::scalaire(0.004);
      const hote_local::tableau r_min_prec = hote_local::scalaire(0.02);
      hote_local::resultat z;
      {
        const essai::graine_imposee g(graine++);
        z = zoom.appeler(3, {cadre.get(), dx.get(), r_min.get(), r_min_prec.get(), s.sorties[1].get(),
                             s.sorties[2].get()});
      }
      ASSERT_FALSE(z.erreur) << z.message;
      const std::vector<double> Qr = hote_local::valeurs(z.sorties[0].get());
      double somme = 0.0;
      for (double v : Qr) somme += v;
      moyennes.push_back(somme / Qr.size());
      if (k == 0) {
        const hote_local::resultat t = theorie.appeler(10, {z.sorties[2].get(), r_min.get()});
        ASSERT_FALSE(t.erreur) << t.message;
        facteur = hote_local::valeurs(t.sorties[9].get())[0];
      }
    }
    double moyenne = 0.0, carres = 0.0;
    for (double m : moyennes) moyenne += m / realisations;
    for (double m : moyennes) carres += (m - moyenne) * (m - moyenne);
    const double erreur_type = std::sqrt(carres / (realisations - 1) / realisations);
    EXPECT_NEAR(moyenne / facteur, 1.0, 4 * erreur_type / facteur);
    EXPECT_LT(erreur_type / facteur, 0.05);
  }
}
