// A plug-in for testing our host: its first input chooses what it does.
#include <cstdint>
#include <new>
#include <vector>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::essai_hote {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  hote::hote_appel& h = *a.hote;
  const double action = a.nrhs > 0 ? premiere_valeur(a.entrees[0]) : 0.0;
  if (action == 1.0) {  // refusal after creating an output
    h.creer_doubles(0, 3, 3);
    return {"Erreur voulue !"};
  }
  if (action == 2.0) {  // warning and printed text, then one output per requested slot
    h.avertir(nullptr, "Attention !");
    h.afficher("valeur : 42\n");
    for (int k = 0; k < a.nlhs; ++k) h.creer_doubles(k, 1, 2)[1] = k;
    return {};
  }
  if (action == 3.0) {  // int32 matrices are zero-filled, column-major
    h.creer_entiers32(0, 2, 3)[1 + 2 * 2] = 7;  // element (2, 3)
    return {};
  }
  if (action == 4.0) throw 17;  // a foreign exception: must be reported as a defect
  if (action == 5.0) {  // a refusal while computing, after an output was created
    return executer_protege([&] {
      std::vector<double> travail(1000, 1.0);
      h.creer_doubles(0, 1, 1);
      if (travail[0] == 1.0) refuser("Refus voulu !");
    });
  }
  if (action == 6.0) {  // memory that cannot be had
    return executer_protege([] { throw std::bad_alloc(); });
  }
  if (action == 7.0) {  // module state: the number of such calls since the module was loaded
    static double appels = 0.0;
    h.creer_doubles(0, 1, 1)[0] = ++appels;
    return {};
  }
  if (action == 8.0) {  // an output larger than memory: the host's own error
    h.creer_doubles(0, 1, 1);
    h.creer_doubles(1, SIZE_MAX / 4, 2);
    return {};
  }
  h.creer_doubles(0, 0, 0);
  return {};
}

}  // namespace
}  // namespace cascade::essai_hote

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"essai_hote", "cascade:essai_hote", &essai_hote::executer};
  return p;
}
