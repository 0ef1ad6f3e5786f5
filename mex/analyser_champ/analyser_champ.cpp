// analyser_champ: scaling estimators of a positive field or of a stack of realisations.
//   [K, erreur_K, M, l, K_eta, alpha_C1, k, E, beta, densites, bornes] =
//       analyser_champ(champ, dx [, ordres [, cotes [, plage [, eta [, q_dtm
//                      [, plage_spectre [, axe]]]]]]])
#include "analyse.h"
#include "analyse/entrees_analyse.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::analyser_champ {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_champ demande;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  if (demande.ordre_douteux) a.hote->avertir(identifiant_ordre_pile, message_ordre_pile);
  if (const std::size_t laissees = demande.n_realisations - demande.examen.retenues.size())
    a.hote->avertir(identifiant_realisations_laissees,
                    message_realisations_laissees(laissees, demande.n_realisations).c_str());
  return executer_protege(reglage, [&](portee_appel& portee) {
    const analyse_complete analyse = analyser(portee, demande, a.nlhs);
    ecrire_sorties(analyse, a.nlhs, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::analyser_champ

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"analyser_champ", "cascade:analyser_champ", &analyser_champ::executer};
  return p;
}
