// composer_zones: cuts a simulation to an outline (3 inputs) or inserts a cut
// simulation into another one (4 inputs).
#include "composition.h"
#include "hote/frontiere.h"
#include "mex.h"

namespace {
constexpr const char* identifiant = "cascade:composer_zones";
}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  cascade::demande_composition demande;
  if (const char* refus = cascade::valider_entrees(nlhs, nrhs, prhs, demande))
    cascade::echouer(identifiant, refus);
  cascade::executer_protege(identifiant, [&] {
    if (demande.insertion)
      cascade::inserer(demande, plhs);
    else
      cascade::decouper(demande, plhs);
  });
}
