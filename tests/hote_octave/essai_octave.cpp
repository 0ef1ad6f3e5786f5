// A plug-in for testing the native Octave glue alone: its first input chooses what it
// does, the others are described back.
#include <cstdint>
#include <cstring>

#include "hote/interface.h"

namespace {

using namespace cascade::hote;

issue_appel executer(const appel& a) {
  const double action = a.nrhs > 0 && a.entrees[0].classe == classe_element::reel_double &&
                                a.entrees[0].n_elements() > 0
                            ? a.entrees[0].reels()[0]
                            : 0.0;
  if (action == 1.0) {  // each input's view, one column each: class, flags, shape, first value
    double* d = a.hote->creer_doubles(0, 9, static_cast<std::size_t>(a.nrhs - 1));
    for (int k = 1; k < a.nrhs; ++k) {
      const vue_entree& v = a.entrees[k];
      double* c = d + 9 * (k - 1);
      c[0] = static_cast<double>(v.classe);
      c[1] = v.complexe;
      c[2] = v.creux;
      c[3] = static_cast<double>(v.lignes);
      c[4] = static_cast<double>(v.colonnes);
      c[5] = static_cast<double>(v.n_dimensions);
      c[6] = static_cast<double>(v.dimensions[2]);
      c[7] = v.donnees != nullptr;
      c[8] = v.classe == classe_element::reel_double && v.donnees != nullptr && v.n_elements() > 0
                 ? v.reels()[v.n_elements() - 1]
                 : -1.0;
    }
    return {};
  }
  if (action == 2.0) {  // outputs of every type, left as made: they must read as zero
    const std::size_t n = a.nrhs > 1 ? static_cast<std::size_t>(a.entrees[1].reels()[0]) : 1;
    double* d = a.hote->creer_doubles(0, n, n);
    std::int32_t* e = a.hote->creer_entiers32(1, n, 3);
    std::uint8_t* o = a.hote->creer_octets(2, 2, n);
    double somme = 0.0;  // every byte read back, so that a non-zero one shows
    for (std::size_t k = 0; k < n * n; ++k) somme += d[k] != 0.0;
    for (std::size_t k = 0; k < 3 * n; ++k) somme += e[k] != 0;
    for (std::size_t k = 0; k < 2 * n; ++k) somme += o[k] != 0;
    *a.hote->creer_doubles(3, 1, 1) = somme;
    return {};
  }
  if (action == 3.0) {  // 1 × 1 outputs written after they were made, then an n × n one
    const std::size_t n = a.nrhs > 1 ? static_cast<std::size_t>(a.entrees[1].reels()[0]) : 1;
    double* d = a.hote->creer_doubles(0, 1, 1);
    std::int32_t* e = a.hote->creer_entiers32(1, 1, 1);
    double* grand = a.hote->creer_doubles(2, n, n);
    d[0] = 2.5;
    e[0] = -7;
    std::memset(grand, 0xff, n * n * sizeof(double));  // garbage left for the next call
    return {};
  }
  if (action == 4.0) {  // warnings and printed text, then a refusal after an output
    a.hote->avertir("cascade:essai", "Attention !");
    a.hote->avertir(nullptr, "Sans identifiant !");
    a.hote->afficher("valeur : 42\n");
    a.hote->creer_doubles(0, 500, 500);
    return {"Refus voulu !"};
  }
  if (action == 5.0) {  // one output, even for a call without any
    *a.hote->creer_doubles(0, 1, 2) = a.nlhs;
    return {};
  }
  return {"Action inconnue !"};
}

}  // namespace

const plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"essai_octave", "cascade:essai_octave", executer};
  return p;
}
