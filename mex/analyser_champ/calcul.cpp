// The estimates of one call and their outputs.
#include <algorithm>
#include <cmath>

#include "analyse.h"
#include "analyse/spectre.h"
#include "hote/frontiere.h"

namespace cascade::analyser_champ {

analyse_complete analyser(portee_appel& portee, const demande_champ& d, int nlhs) {
  const pile_champs champs{d.valeurs, d.ny, d.nx, d.examen.retenues.size(), d.examen.retenues.data(),
                           d.examen.exposant};
  const auto demandee = [&](sortie_analyse s) { return std::max(nlhs, 1) > static_cast<int>(s); };
  analyse_complete a;
  demande_analyse analyse = d.analyse;
  analyse.distributions = demandee(sortie_analyse::densites);
  // K(2) gives the spectral slope the theory predicts: order 2 is estimated with the
  // others, and left out of the outputs when the caller did not ask for it.
  const bool avec_beta = demandee(sortie_analyse::beta);
  const auto deux = std::find(analyse.ordres.begin(), analyse.ordres.end(), 2.0);
  const std::size_t indice_deux = static_cast<std::size_t>(deux - analyse.ordres.begin());
  const bool ajoute = avec_beta && deux == analyse.ordres.end();
  if (ajoute) analyse.ordres.push_back(2.0);
  a.moments = analyser_moments(portee, champs, analyse);
  for (std::size_t k = 0; k < d.analyse.ordres.size(); ++k)
    if (std::isnan(a.moments.K.K[k])) refuser(message_K_non_estimable);
  if (avec_beta) a.beta_theorique = 1.0 - a.moments.K.K[indice_deux];
  if (ajoute) {
    const std::size_t no = analyse.ordres.size();
    std::vector<double> moments;
    for (std::size_t k = 0; k < a.moments.K.moments.size(); ++k)
      if (k % no != no - 1) moments.push_back(a.moments.K.moments[k]);
    a.moments.K.moments = moments;
    a.moments.K.K.pop_back();
    a.moments.K.erreur_K.pop_back();
    for (std::vector<double>& K : a.moments.K.K_sans) K.pop_back();
  }
  if (demandee(sortie_analyse::K_eta)) a.dtm = analyser_double_trace(portee, champs, analyse);
  if (demandee(sortie_analyse::nombres_onde)) {
    const spectre_puissance s = calculer_spectre(portee, champs, analyse.dx);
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
  std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), m * n)), sortie);
}

}  // namespace

void ecrire_sorties(const analyse_complete& a, int nlhs, hote::hote_appel& hote) {
  const std::size_t no = a.moments.K.K.size(), nc = a.moments.echelles.size();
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
      case sortie_analyse::nombre: break;
    }
  }
}

}  // namespace cascade::analyser_champ
