// integrer_champ: the fractional integration of order H of a field or of each field of a
// stack, its spectrum multiplied by |k|^-H.
//   I = integrer_champ(champ, H [, dx [, periodique]])
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/interface.h"
#include "integration_plugin.h"

namespace cascade::integrer_champ {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  demande_champ d;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, d)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    // Each realisation of a stack integrated on its own, into memory left unset until
    // the integration writes it (on the threads, which then also map it).
    const std::size_t n = d.ny * d.nx, total = n * d.n_realisations;
    const std::unique_ptr<double[]> integre(new double[total]);
    for (std::size_t r = 0; r < d.n_realisations; ++r)
      integrer(portee, d.valeurs + r * n, d.ny, d.nx, d.integration, integre.get() + r * n);
    if (!valeurs_finies(integre.get(), total)) refuser(message_hors_des_reels);
    double* sortie = d.n_realisations == 1 ? a.hote->creer_doubles(0, d.ny, d.nx)
                                           : a.hote->creer_doubles_pile(0, d.ny, d.nx, d.n_realisations);
    std::copy(integre.get(), integre.get() + total, sortie);
  });
}

}  // namespace
}  // namespace cascade::integrer_champ

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"integrer_champ", "cascade:integrer_champ", &integrer_champ::executer};
  return p;
}
