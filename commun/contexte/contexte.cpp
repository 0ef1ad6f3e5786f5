#include "contexte/contexte.h"

#include <cstdio>

namespace cascade {

etat_module& etat_du_module() {
  static etat_module e{{}, {generateur{}, memoire_graine{}}, reglage_par_defaut()};
  return e;
}

contexte_pris::contexte_pris(const choix_graine& choix, const reglage_calcul& reglage)
    : module_(etat_du_module()), verrou_(module_.garde, std::defer_lock) {
  if (!choix.imposee) {  // imposed: seeded afresh by the call, nothing of the module's is read
    verrou_.lock();
    contexte = module_.contexte;
  }
  contexte.alea.formes = reglage.jeu;
}

contexte_pris::~contexte_pris() {
  if (!verrou_.owns_lock()) verrou_.lock();
  module_.contexte = contexte;
}

reglage_lu lire_reglage_calcul(const char* fils, const char* chemin, const char* simd) {
  reglage_lu lu;
  const reglage_fils r = lire_reglage_fils(fils, chemin);
  if (r.fils_plafonnes) {
    char texte[128];
    std::snprintf(texte, sizeof texte, avertissement_plafond_fils, static_cast<int>(r.n_fils));
    lu.avertissements.emplace_back(texte);
  }
  if (r.avertissement != nullptr) lu.avertissements.emplace_back(r.avertissement);
  const reglage_simd s = lire_reglage_simd(simd);
  if (s.avertissement != nullptr) lu.avertissements.emplace_back(s.avertissement);
  lu.reglage.fils = r;
  lu.reglage.jeu = plafond_permis(s.plafond);
  return lu;
}

}  // namespace cascade
