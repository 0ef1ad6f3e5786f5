// The estimates of one call and their outputs.
#include <algorithm>
#include <cmath>

#include "analyse.h"
#include "analyse/spectre.h"
#include "hote/frontiere.h"

namespace cascade::analyser_champ {

namespace {

// The Haar fluctuations (with H their xi(1)) and the increments the outputs ask for, of
// the field as given; order 1 is estimated with the others for H.
void analyser_fluctuations_du_champ(portee_appel& portee, const pile_champs& champ, const demande_analyse& d,
                                    bool haar, bool increments, analyse_complete& a) {
  // Working copy, so an order appended here never reaches the caller's list of orders.
  demande_analyse f = d;
  const auto un = std::find(f.ordres.begin(), f.ordres.end(), 1.0);
  // When 1.0 is missing, un is end() and this index equals the old size, exactly where push_back
  // puts the new order. Both this and ajoute must be computed before push_back, which can
  // invalidate the iterators.
  const std::size_t indice_un = static_cast<std::size_t>(un - f.ordres.begin());
  const bool ajoute = un == f.ordres.end();
  if (ajoute) f.ordres.push_back(1.0);
  const std::size_t no = f.ordres.size();
  // Drops the appended order from an estimate, and does nothing if the caller asked for order 1.
  // The moments run through the orders first, then the scales: with orders {0.5, 2} plus 1, no is
  // 3 and the entries k = 2, 5, 8... go.
  auto retirer = [&](estimation_xi& e) {
    if (!ajoute) return;
    std::vector<double> moments;
    for (std::size_t k = 0; k < e.moments.size(); ++k)
      if (k % no != no - 1) moments.push_back(e.moments[k]);
    e.moments = moments;
    e.xi.pop_back();
    e.erreur_xi.pop_back();
  };
  if (haar) {
    a.haar = analyser_fluctuations(portee, champ, f, type_fluctuation::haar);
    // Read before retirer, which removes this very entry when order 1 was appended.
    a.H = a.haar.xi[indice_un];
    a.erreur_H = a.haar.erreur_xi[indice_un];
    retirer(a.haar);
  }
  if (increments) {
    a.increments = analyser_fluctuations(portee, champ, f, type_fluctuation::increments);
    retirer(a.increments);
  }
}

}  // namespace

analyse_complete analyser(portee_appel& portee, const demande_champ& d, int nlhs) {
  // An output is wanted when its position is below the count requested, so wanting one implies
  // wanting those before it. A call with nlhs = 0 still produces the first output.
  const auto demandee = [&](sortie_analyse s) { return std::max(nlhs, 1) > static_cast<int>(s); };
  analyse_complete a;
  // The field itself, unscaled, for its fluctuations (and its spectrum when it is not
  // the flux).
  const pile_champs champ{d.valeurs, d.ny, d.nx, d.examen.retenues.size(), d.examen.retenues.data(), 0};
  // An estimated H needs the Haar pass even when no Haar output is requested, and that pass must
  // come before a.H is read for the flux.
  const bool haar = demandee(sortie_analyse::moments_haar) || d.flux == mode_flux::H_estime;
  const bool increments = demandee(sortie_analyse::moments_increments);
  if (haar || increments) analyser_fluctuations_du_champ(portee, champ, d.analyse, haar, increments, a);
  pile_champs champs{d.valeurs, d.ny, d.nx, d.examen.retenues.size(), d.examen.retenues.data(),
                     d.examen.exposant};
  // Declared outside the branch because champs keeps pointers into flux and examen_flux.retenues
  // until the last analysis below.
  std::vector<double> flux;
  examen_pile examen_flux;
  double H_flux = 0.0;
  if (d.flux != mode_flux::champ) {
    H_flux = d.flux == mode_flux::H_tenu ? d.H : a.H;
    // Written as a negated range so that a NaN estimate is refused along with values at or beyond
    // ±1.
    if (!(H_flux > -1.0 && H_flux < 1.0)) refuser(message_H_non_estimable);
    // Every realisation is differentiated; the examination that follows picks the ones the
    // analyses use.
    flux = flux_du_champ(portee, d.valeurs, d.ny, d.nx, d.n_realisations, H_flux, d.analyse.dx);
    examen_flux = examiner_pile(flux.data(), d.ny, d.nx, d.n_realisations);
    if (examen_flux.retenues.empty()) refuser(message_aucune_valeur_positive);
    champs = pile_champs{flux.data(), d.ny, d.nx, examen_flux.retenues.size(), examen_flux.retenues.data(),
                         examen_flux.exposant};
  }
  demande_analyse analyse = d.analyse;
  analyse.distributions = demandee(sortie_analyse::densites);
  // K(2) gives the spectral slope the theory predicts: order 2 is estimated with the
  // others, and left out of the outputs when the caller did not ask for it.
  const bool avec_beta = demandee(sortie_analyse::beta);
  const auto deux = std::find(analyse.ordres.begin(), analyse.ordres.end(), 2.0);
  // Meaningful only with avec_beta: otherwise a missing order 2 is not appended and the index lies
  // past the end.
  const std::size_t indice_deux = static_cast<std::size_t>(deux - analyse.ordres.begin());
  const bool ajoute = avec_beta && deux == analyse.ordres.end();
  if (ajoute) analyse.ordres.push_back(2.0);
  a.moments = analyser_moments(portee, champs, analyse);
  // Only the caller's orders can cause a refusal. An appended order 2 that gives NaN just makes
  // the theoretical beta NaN.
  for (std::size_t k = 0; k < d.analyse.ordres.size(); ++k)
    if (std::isnan(a.moments.K.K[k])) refuser(message_K_non_estimable);
  // Must precede the removal below, since indice_deux may be the last entry. With H = 0.3 and K(2)
  // = 0.2 the slope is 1 + 0.6 - 0.2 = 1.4; without a flux it is 0.8.
  if (avec_beta)
    a.beta_theorique = d.flux == mode_flux::champ ? 1.0 - a.moments.K.K[indice_deux]
                                                  : 1.0 + 2.0 * H_flux - a.moments.K.K[indice_deux];
  if (ajoute) {
    const std::size_t no = analyse.ordres.size();
    std::vector<double> moments;
    for (std::size_t k = 0; k < a.moments.K.moments.size(); ++k)
      if (k % no != no - 1) moments.push_back(a.moments.K.moments[k]);
    a.moments.K.moments = moments;
    a.moments.K.K.pop_back();
    a.moments.K.erreur_K.pop_back();
    // Each vector of K_sans holds one value per order too, so all of them shrink together.
    for (std::vector<double>& K : a.moments.K.K_sans) K.pop_back();
  }
  if (demandee(sortie_analyse::K_eta)) a.dtm = analyser_double_trace(portee, champs, analyse);
  if (demandee(sortie_analyse::nombres_onde)) {
    // With a flux, the spectrum is that of the original field, not of the flux: this is why the
    // theoretical slope carries 2H.
    const spectre_puissance s = calculer_spectre(portee, d.flux == mode_flux::champ ? champs : champ, analyse.dx);
    const pente_spectrale p = ajuster_spectre(s, d.k_min, d.k_max);
    a.k = s.k;
    a.E = s.E;
    a.beta = p.beta;
    a.erreur_beta = p.erreur_beta;
  }
  return a;
}

namespace {

// Output s: an m × n matrix holding the first m·n values of v.
void matrice(hote::hote_appel& hote, int s, std::size_t m, std::size_t n,
             const std::vector<double>& v) {
  double* sortie = hote.creer_doubles(s, m, n);
  // The min bounds the copy on both sides: it neither reads past v nor writes past the matrix.
  std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), m * n)), sortie);
}

// The columns a then b of an n x 2 matrix.
std::vector<double> concatener(std::vector<double> a, const std::vector<double>& b) {
  // a is a by-value copy, so the estimate stays intact; storage by columns makes it the first
  // column.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

void ecrire_sorties(const analyse_complete& a, int nlhs, hote::hote_appel& hote) {
  // no counts the caller's orders, as the appended ones are already removed.
  const std::size_t no = a.moments.K.K.size(), nc = a.moments.echelles.size();
  // n + 1 bounds delimit n classes. The max keeps the unsigned subtraction from wrapping when no
  // distribution was computed: 0 bounds give 0 classes.
  const std::size_t ncl = std::max<std::size_t>(a.moments.distributions.bornes.size(), 1) - 1;
  for (int s = 0; s < std::max(nlhs, 1); ++s) {
    switch (static_cast<sortie_analyse>(s)) {
      case sortie_analyse::K:
        matrice(hote, s, no, 1, a.moments.K.K);
        break;
      case sortie_analyse::erreur_K:
        matrice(hote, s, no, 1, a.moments.K.erreur_K);
        break;
      case sortie_analyse::moments:
        matrice(hote, s, no, nc, a.moments.K.moments);
        break;
      case sortie_analyse::echelles:
        matrice(hote, s, 1, nc, a.moments.echelles);
        break;
      case sortie_analyse::K_eta:
        matrice(hote, s, 1, a.dtm.K_eta.size(), a.dtm.K_eta);
        break;
      case sortie_analyse::alpha_C1:
        matrice(hote, s, 1, 4, {a.dtm.alpha, a.dtm.erreur_alpha, a.dtm.C1, a.dtm.erreur_C1});
        break;
      case sortie_analyse::nombres_onde:
        matrice(hote, s, 1, a.k.size(), a.k);
        break;
      case sortie_analyse::spectre:
        matrice(hote, s, 1, a.E.size(), a.E);
        break;
      case sortie_analyse::beta:
        matrice(hote, s, 1, 3, {a.beta, a.erreur_beta, a.beta_theorique});
        break;
      case sortie_analyse::densites:
        matrice(hote, s, ncl, nc, a.moments.distributions.densites);
        break;
      case sortie_analyse::bornes:
        matrice(hote, s, 1, ncl + 1, a.moments.distributions.bornes);
        break;
      // The fluctuation moments share the orders × scales layout of M, so no and nc serve here as
      // well.
      case sortie_analyse::moments_haar:
        matrice(hote, s, no, nc, a.haar.moments);
        break;
      case sortie_analyse::xi_haar:
        matrice(hote, s, no, 2, concatener(a.haar.xi, a.haar.erreur_xi));
        break;
      case sortie_analyse::moments_increments:
        matrice(hote, s, no, nc, a.increments.moments);
        break;
      case sortie_analyse::xi_increments:
        matrice(hote, s, no, 2, concatener(a.increments.xi, a.increments.erreur_xi));
        break;
      case sortie_analyse::H:
        matrice(hote, s, 1, 2, {a.H, a.erreur_H});
        break;
      // The number of outputs, not an output: valider_entrees refuses a larger nlhs, so s stays
      // below it.
      case sortie_analyse::nombre: break;
    }
  }
}

}  // namespace cascade::analyser_champ
