// The MEX glue of a plug-in module (GNU Octave's MEX interface and MATLAB): the host's
// arrays become views, the outputs the plug-in creates become plhs, its warnings and
// text the host's. After a refusal every output the call created is destroyed, then the
// host's error is raised with the plug-in's identifier and message. Compiled against the
// host's own mex.h; the module's plug-in comes from its entry (plugin_du_module).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mex.h"
// After the host's mex.h.
#include "classes_mex.h"
#include "hote/interface.h"

namespace {

using cascade::hote::classe_element;
using cascade::hote::vue_entree;

vue_entree vue(const mxArray* a) {
  vue_entree v;
  v.classe = cascade::hote::classe_de_mex(mxGetClassID(a));
  v.complexe = mxIsComplex(a);
  v.creux = mxIsSparse(a);
  v.lignes = mxGetM(a);
  v.colonnes = mxGetN(a);
  const std::size_t n_dimensions = mxGetNumberOfDimensions(a);
  const mwSize* dimensions = mxGetDimensions(a);
  v.n_dimensions = n_dimensions;
  for (std::size_t k = 0; k < 3 && k < n_dimensions; ++k) v.dimensions[k] = dimensions[k];
  const bool numerique = v.classe != classe_element::cellule &&
                         v.classe != classe_element::structure && v.classe != classe_element::autre;
  if (numerique && !v.complexe && !v.creux) v.donnees = mxGetData(a);
  return v;
}

// The host's side of one MEX call.
class appel_mex final : public cascade::hote::hote_appel {
 public:
  explicit appel_mex(mxArray** plhs) : plhs_(plhs) {}

  double* creer_doubles(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<double*>(garder(position, mxCreateDoubleMatrix(lignes, colonnes, mxREAL)));
  }
  double* creer_doubles_pile(int position, std::size_t lignes, std::size_t colonnes,
                             std::size_t pages) override {
    const mwSize dimensions[3] = {static_cast<mwSize>(lignes), static_cast<mwSize>(colonnes),
                                  static_cast<mwSize>(pages)};
    return static_cast<double*>(
        garder(position, mxCreateNumericArray(3, dimensions, mxDOUBLE_CLASS, mxREAL)));
  }
  std::int32_t* creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<std::int32_t*>(
        garder(position, mxCreateNumericMatrix(lignes, colonnes, mxINT32_CLASS, mxREAL)));
  }
  std::uint8_t* creer_octets(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<std::uint8_t*>(
        garder(position, mxCreateNumericMatrix(lignes, colonnes, mxUINT8_CLASS, mxREAL)));
  }
  void avertir(const char* identifiant, const char* message) override {
    if (identifiant != nullptr)
      mexWarnMsgIdAndTxt(identifiant, "%s", message);
    else
      mexWarnMsgTxt(message);
  }
  void afficher(const char* texte) override { mexPrintf("%s", texte); }

  // Destroys every output the call made and empties its slots.
  void abandonner() {
    for (int position : cases_) {
      mxDestroyArray(plhs_[position]);
      plhs_[position] = nullptr;
    }
    cases_.clear();
  }

 private:
  void* garder(int position, mxArray* a) {
    plhs_[position] = a;
    cases_.push_back(position);
    return mxGetData(a);
  }
  mxArray** plhs_;
  std::vector<int> cases_;
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const cascade::hote::plugin& plugin = cascade::hote::plugin_du_module();
  cascade::hote::issue_appel issue;
  {
    std::vector<vue_entree> vues;
    vues.reserve(static_cast<std::size_t>(nrhs));
    for (int k = 0; k < nrhs; ++k) vues.push_back(vue(prhs[k]));
    appel_mex hote(plhs);
    issue = plugin.executer({nlhs, nrhs, vues.data(), &hote});
    if (!issue.reussi()) hote.abandonner();
  }
  // Raised once nothing of the call is left to release.
  if (!issue.reussi()) mexErrMsgIdAndTxt(plugin.identifiant, "%s", issue.message);
}

extern "C" const char* mexVersion(void) { return cascade::hote::version_module; }
