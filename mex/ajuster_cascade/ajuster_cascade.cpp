// ajuster_cascade: the law fitted to an observed field or stack of fields.
//   [parametres_loi, erreurs, residu, ordres, K_estime, K_ajuste, erreur_K, qD_qs] =
//       ajuster_cascade(champ, dx, type_loi, motif, angle, forme
//                       [, ordres [, fixes [, r_min [, plage [, mu_libre [, erreurs [, H]]]]]]])
#include "ajustement_plugin.h"
#include "alea/graine.h"
#include "contexte/contexte.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::ajuster_cascade {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_calibration demande;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  if (const std::size_t laissees = demande.n_realisations - demande.examen.retenues.size())
    a.hote->avertir(identifiant_realisations_laissees,
                    message_realisations_laissees(laissees, demande.n_realisations).c_str());
  choix_graine graine;
  if (demande.bootstrap.n_repliques > 0)
    if (const char* refus = lire_graine(a.hote->variable(variable_graine), graine)) return {refus};
  return executer_protege(reglage, [&](portee_appel& portee) {
    preparer_flux(portee, demande);
    resultat_ajustement r = calibrer(portee, demande);
    if (r.refus != nullptr) refuser(r.refus);
    if (demande.bootstrap.n_repliques > 0) {
      // An imposed seed seeds the call's generator, whose next word seeds the bootstrap;
      // without one the bootstrap's seed is fixed, so that a fit depends on its data alone.
      demande.bootstrap.graine = graine_bootstrap_par_defaut;
      if (graine.imposee) {
        contexte_pris pris(graine, reglage);
        semer_generateur(pris.contexte.alea, pris.contexte.graine, graine, a.hote->horloge_secondes());
        rand_mots(pris.contexte.alea, &demande.bootstrap.graine, 1);
      }
      appliquer_bootstrap(portee, demande, r, *a.hote);
    }
    avertir(r, demande.ajustement, *a.hote);
    ecrire_sorties(r, demande, a.nlhs, *a.hote);
  });
}

}  // namespace
}  // namespace cascade::ajuster_cascade

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"ajuster_cascade", "cascade:ajuster_cascade", &ajuster_cascade::executer};
  return p;
}
