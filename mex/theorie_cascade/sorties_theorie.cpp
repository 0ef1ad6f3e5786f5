// The thirteen outputs, one row per model: K(q), lambda, the moments, q_D, q_s, gamma(q),
// c(gamma(q)), [alpha C1], [L K], the zoom factor, and for the field integrated by H the
// increments' xi(q), beta and the Haar fluctuations' xi(q).
#include <algorithm>
#include <vector>

#include "theorie_plugin.h"

namespace cascade::theorie_cascade {
namespace {

// Output position: a rows × columns matrix whose row k is ligne(theories[k])
// (column-major storage).
template <class Ligne, class Resultat>
void matrice(hote::hote_appel& hote, int position, const std::vector<Resultat>& theories,
             std::size_t colonnes, Ligne&& ligne) {
  const std::size_t lignes = theories.size();
  double* v = hote.creer_doubles(position, lignes, colonnes);
  for (std::size_t k = 0; k < lignes; ++k) {
    const std::vector<double> valeurs = ligne(theories[k]);
    for (std::size_t j = 0; j < colonnes; ++j) v[k + j * lignes] = valeurs[j];
  }
}

}  // namespace

void ecrire_theorie(demande_theorie& d, int nlhs, hote::hote_appel& hote) {
  std::vector<theorie> theories;
  std::vector<exposants_fluctuations> exposants;
  for (modele_cascade& m : d.modeles) {
    preparer_modele(m);   // once, in place: the evaluations below share it
    theories.push_back(calculer_theorie(m, d.r_min, d.q, d.n_echantillons, d.domaine));
    if (nlhs > 10) exposants.push_back(calculer_exposants(m, d.q, d.H));
  }
  const std::size_t nq = d.q.size();
  const int n = std::max(nlhs, 1);
  using T = const theorie&;
  using V = std::vector<double>;
  // The outputs in their order, each created only when requested.
  int position = 0;
  auto sortie = [&](std::size_t colonnes, auto&& ligne) {
    if (position < n) matrice(hote, position, theories, colonnes, ligne);
    ++position;
  };
  using X = const exposants_fluctuations&;
  auto sortie_H = [&](std::size_t colonnes, auto&& ligne) {
    if (position < n) matrice(hote, position, exposants, colonnes, ligne);
    ++position;
  };
  sortie(nq, [](T t) { return t.K; });
  sortie(1, [](T t) { return V{t.lambda}; });
  sortie(nq, [](T t) { return t.moments; });
  sortie(1, [](T t) { return V{t.qD}; });
  sortie(1, [](T t) { return V{t.qs}; });
  sortie(nq, [](T t) { return t.gamma; });
  sortie(nq, [](T t) { return t.c; });
  sortie(2, [](T t) { return V{t.alpha, t.C1}; });
  sortie(2, [](T t) { return V{t.L, t.K_convergence}; });
  sortie(1, [](T t) { return V{t.facteur_zoom}; });
  sortie_H(nq, [](X e) { return e.xi_increments; });
  sortie_H(1, [](X e) { return V{e.beta}; });
  sortie_H(nq, [](X e) { return e.xi_haar; });
}

}  // namespace cascade::theorie_cascade
