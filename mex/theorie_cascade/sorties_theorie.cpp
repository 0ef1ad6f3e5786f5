// The ten outputs, one row per model: K(q), lambda, the moments, q_D, q_s, gamma(q),
// c(gamma(q)), [alpha C1], [L K] and the zoom factor.
#include <algorithm>
#include <vector>

#include "theorie_plugin.h"

namespace cascade {
namespace {

// A rows × columns output whose row k is ligne(theories[k]) (column-major storage).
template <class Ligne>
mxArray* matrice(const std::vector<theorie>& theories, std::size_t colonnes, Ligne&& ligne) {
  const std::size_t lignes = theories.size();
  mxArray* a = mxCreateDoubleMatrix(lignes, colonnes, mxREAL);
  double* v = mxGetPr(a);
  for (std::size_t k = 0; k < lignes; ++k) {
    const std::vector<double> valeurs = ligne(theories[k]);
    for (std::size_t j = 0; j < colonnes; ++j) v[k + j * lignes] = valeurs[j];
  }
  return a;
}

}  // namespace

void ecrire_theorie(const demande_theorie& d, int nlhs, mxArray* plhs[]) {
  std::vector<theorie> theories;
  for (const modele_cascade& m : d.modeles)
    theories.push_back(calculer_theorie(m, d.r_min, d.q, d.n_echantillons, d.domaine));
  const std::size_t nq = d.q.size();
  const int n = std::max(nlhs, 1);
  using T = const theorie&;
  using V = std::vector<double>;
  mxArray* sorties[sorties_theorie] = {
      matrice(theories, nq, [](T t) { return t.K; }),
      matrice(theories, 1, [](T t) { return V{t.lambda}; }),
      matrice(theories, nq, [](T t) { return t.moments; }),
      matrice(theories, 1, [](T t) { return V{t.qD}; }),
      matrice(theories, 1, [](T t) { return V{t.qs}; }),
      matrice(theories, nq, [](T t) { return t.gamma; }),
      matrice(theories, nq, [](T t) { return t.c; }),
      matrice(theories, 2, [](T t) { return V{t.alpha, t.C1}; }),
      matrice(theories, 2, [](T t) { return V{t.L, t.K_convergence}; }),
      matrice(theories, 1, [](T t) { return V{t.facteur_zoom}; }),
  };
  for (int k = 0; k < sorties_theorie; ++k) {
    if (k < n)
      plhs[k] = sorties[k];
    else
      mxDestroyArray(sorties[k]);
  }
}

}  // namespace cascade
