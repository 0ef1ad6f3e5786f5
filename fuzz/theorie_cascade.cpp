// theorie_cascade through our host, with outlines of at most 64 points and at most 64
// orders (the footprint of an outline costs its columns times its points). An accepted
// call returns its outputs in their documented shapes: one row per model, as many
// columns as orders for K, the moments, gamma, c and the exponents with H.
#include <string>

#include "harnais_plugin.h"

namespace {

bool raisonnable(const essai_fuzz::appel_fuzz& a) {
  for (const auto& e : a.entrees)
    if (e->m * e->n > 128) return false;
  return true;
}

void controler(const essai_fuzz::appel_fuzz& a, const hote_local::resultat& r) {
  const bool liste = a.entrees.size() <= 5;  // Z, r_min [, q [, n [, H]]]
  const std::size_t indice_q = liste ? 2 : 9;
  const std::size_t nq = a.entrees.size() > indice_q ? a.entrees[indice_q]->m * a.entrees[indice_q]->n : 7;
  const std::size_t modeles = mxGetM(r.sorties[0].get());
  if (!liste && modeles != 1) essai_fuzz::defaut("theorie_cascade", "une simulation donne une ligne");
  const std::size_t colonnes[] = {nq, 1, nq, 1, 1, nq, nq, 2, 2, 1, nq, 1, nq};
  constexpr std::size_t n_sorties = sizeof(colonnes) / sizeof(colonnes[0]);
  if (r.sorties.size() > n_sorties) essai_fuzz::defaut("theorie_cascade", "trop de sorties");
  for (std::size_t k = 0; k < r.sorties.size(); ++k)
    if (mxGetM(r.sorties[k].get()) != modeles || mxGetN(r.sorties[k].get()) != colonnes[k])
      essai_fuzz::defaut("theorie_cascade", "sortie " + std::to_string(k + 1) + " mal formee");
}

}  // namespace

HARNAIS_PLUGIN("theorie_cascade", raisonnable, controler)
