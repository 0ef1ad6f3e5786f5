// ajuster_cascade with H: held at 0 by default (the bytes of a call without it), held at a
// value (the fit of |integrer_champ(champ, -H)| byte for byte, and the law of seeded
// cascades integrated by H = 0.3 recovered within four of its errors), free (H the Haar
// xi(1) of analyser_champ, the fit that of H held there), and the refusals of H.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "hote_local.h"
#include "outils/aide.h"
#include "simuler_cascade/simulation_essai.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

std::vector<unsigned char> octets(const mxArray* a) {
  const std::vector<double> v = valeurs(a);
  std::vector<unsigned char> o(v.size() * sizeof(double));
  if (!v.empty()) std::memcpy(o.data(), v.data(), o.size());
  return o;
}

// Seeded law-3 disc fields over [0, 1]^2 at dx = r_min = 1/512, integrated by H.
struct ensemble {
  std::size_t cote = 513, n = 8;
  std::vector<double> flux, phi;
};

ensemble simuler_integres(double H) {
  const module simulation("simuler_cascade"), integration("integrer_champ");
  essai_simulation::demande d;
  d.x_max = d.y_max = 1.0;
  d.r_min = d.dx = 1.0 / 512;
  d.type_loi = 3;
  d.parametres = {0.6, 0.0, 1.0};
  d.motif = 2;
  ensemble e;
  const tableau ordre = scalaire(H), dx = scalaire(d.dx);
  for (std::size_t k = 0; k < e.n; ++k) {
    const resultat r = essai_simulation::appeler(simulation, d, 3, 900 + static_cast<uint32_t>(k));
    EXPECT_FALSE(r.erreur) << r.message;
    const std::vector<double> Qr = valeurs(r.sorties[0].get());
    e.flux.insert(e.flux.end(), Qr.begin(), Qr.end());
    const resultat f = appeler_sans_erreur(integration, 1, {r.sorties[0].get(), ordre.get(), dx.get()});
    const std::vector<double> p = valeurs(f.sorties[0].get());
    e.phi.insert(e.phi.end(), p.begin(), p.end());
  }
  return e;
}

// The fit of a stack with the jackknife's errors, and H as its thirteenth input when given.
resultat ajuster(const module& m, const tableau& pile, const tableau* H) {
  const tableau dx = scalaire(1.0 / 512), loi = scalaire(3), motif = scalaire(2), angle = scalaire(0),
                vide = doubles(0, 0), jackknife = scalaire(0);
  std::vector<const mxArray*> e{pile.get(), dx.get(), loi.get(), motif.get(), angle.get(), vide.get(),
                                vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), jackknife.get()};
  if (H) e.push_back(H->get());
  return appeler_sans_erreur(m, 9, e);
}

}  // namespace

TEST(AjustementH, TenuLibreEtRefus) {
  const module m("ajuster_cascade"), analyse("analyser_champ"), integration("integrer_champ");
  const ensemble e = simuler_integres(0.3);
  const tableau flux = pile_doubles(e.cote, e.cote, e.n, e.flux), phi = pile_doubles(e.cote, e.cote, e.n, e.phi);
  // Held at 0 by default: the bytes of the call without H, and [0 0] as the ninth output.
  const tableau vide = doubles(0, 0), zero = scalaire(0.0);
  const resultat sans = ajuster(m, flux, nullptr);
  for (const tableau* H : {&vide, &zero}) {
    const resultat r = ajuster(m, flux, H);
    for (std::size_t s = 0; s < 8; ++s) EXPECT_EQ(octets(r.sorties[s].get()), octets(sans.sorties[s].get())) << s;
    EXPECT_EQ(valeurs(r.sorties[8].get()), (std::vector<double>{0.0, 0.0}));
  }
  // Held at 0.3: the fit of |integrer_champ(phi, -0.3)| byte for byte, which recovers
  // the law, W0 0.6 and densite 1, within four of its errors.
  const tableau tenu = scalaire(0.3);
  const resultat r = ajuster(m, phi, &tenu);
  std::vector<double> derive;
  const tableau moins = scalaire(-0.3), dx = scalaire(1.0 / 512);
  for (std::size_t k = 0; k < e.n; ++k) {
    const std::size_t noeuds = e.cote * e.cote;
    const tableau une = doubles(e.cote, e.cote, std::vector<double>(e.phi.begin() + static_cast<std::ptrdiff_t>(k * noeuds),
                                                                   e.phi.begin() + static_cast<std::ptrdiff_t>((k + 1) * noeuds)));
    const resultat f = appeler_sans_erreur(integration, 1, {une.get(), moins.get(), dx.get()});
    for (double v : valeurs(f.sorties[0].get())) derive.push_back(std::fabs(v));
  }
  const resultat sur_flux = ajuster(m, pile_doubles(e.cote, e.cote, e.n, derive), nullptr);
  for (std::size_t s = 0; s < 8; ++s) EXPECT_EQ(octets(r.sorties[s].get()), octets(sur_flux.sorties[s].get())) << s;
  EXPECT_EQ(valeurs(r.sorties[8].get()), (std::vector<double>{0.3, 0.0}));
  const std::vector<double> p = valeurs(r.sorties[0].get()), err = valeurs(r.sorties[1].get());
  EXPECT_NEAR(p[0], 0.6, 4.0 * err[0]);
  EXPECT_NEAR(p[2], 1.0, 4.0 * err[2]);
  // Free: H is analyser_champ's Haar xi(1) over the same sides, and the fit that of H
  // held at that value.
  const tableau libre = scalaire(nan_);
  const resultat rl = ajuster(m, phi, &libre);
  const tableau dx_a = scalaire(1.0 / 512);
  const resultat a = appeler_sans_erreur(analyse, 16, {phi.get(), dx_a.get(), vide.get(), vide.get(), vide.get(),
                                                       vide.get(), vide.get(), vide.get(), vide.get(), libre.get()});
  EXPECT_EQ(octets(rl.sorties[8].get()), octets(a.sorties[15].get()));
  const tableau estime = scalaire(valeurs(rl.sorties[8].get())[0]);
  const resultat re = ajuster(m, phi, &estime);
  for (std::size_t s = 0; s < 8; ++s) EXPECT_EQ(octets(rl.sorties[s].get()), octets(re.sorties[s].get())) << s;
  // Refusals, before anything is created.
  const tableau un = scalaire(1.0), deux = ligne({0.1, 0.2});
  const tableau signe_nan = doubles(4, 4, {1, -1, nan_, 2});
  const tableau dx1 = scalaire(1.0), loi = scalaire(3), motif = scalaire(2), angle = scalaire(0);
  for (const tableau* H : {&un, &deux})
    outils_test::attendre_refus(m, 1,
                                {phi.get(), dx1.get(), loi.get(), motif.get(), angle.get(), vide.get(), vide.get(),
                                 vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), H->get()},
                                "H doit etre dans ]-1, 1[, ou NaN pour l'estimer !");
  outils_test::attendre_refus(m, 1,
                              {signe_nan.get(), dx1.get(), loi.get(), motif.get(), angle.get(), vide.get(), vide.get(),
                               vide.get(), vide.get(), vide.get(), vide.get(), vide.get(), libre.get()},
                              "Les valeurs du champ doivent etre finies (sans NaN) quand H n'est pas nul !");
}
