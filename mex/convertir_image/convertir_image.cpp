// convertir_image: a field stretched onto 8-bit grey levels, or the grey range of an
// 8-bit image inside a zoom frame. The mode follows from the argument counts:
//   image = convertir_image(champ)
//   image = convertir_image(champ, bas, haut)
//   [minimum, maximum] = convertir_image(ignore, image, cadre)
#include <cstdint>

#include "conversion.h"
#include "hote/frontiere.h"
#include "mex.h"

namespace cascade {
namespace {

void convertir_en_gris(const demande_conversion& demande, mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* champ = prhs[0];
  const std::size_t lignes = mxGetM(champ);
  const std::size_t colonnes = mxGetN(champ);
  const double* valeurs = mxGetPr(champ);
  const plage_champ plage = mesurer_plage(valeurs, lignes * colonnes);
  const etirement e = demande.mode == mode_conversion::etirement_borne
                          ? etirement_borne(plage, demande.bas, demande.haut)
                          : etirement_complet(plage);
  plhs[0] = mxCreateNumericMatrix(lignes, colonnes, mxUINT8_CLASS, mxREAL);
  etirer(valeurs, lignes * colonnes, e, static_cast<uint8_t*>(mxGetData(plhs[0])));
}

void mesurer_gris_du_cadre(const demande_conversion& demande, mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* image = prhs[1];
  const plage_octets plage =
      mesurer_cadre(static_cast<const uint8_t*>(mxGetData(image)), mxGetM(image), demande.cadre);
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(plhs[0])[0] = plage.minimum;
  mxGetPr(plhs[1])[0] = plage.maximum;
}

}  // namespace
}  // namespace cascade

namespace {
constexpr const char* identifiant = "cascade:convertir_image";
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  demande_conversion demande;
  if (const char* refus = valider_entrees(nlhs, nrhs, prhs, demande)) cascade::echouer(identifiant, refus);
  regler_fils();
  executer_protege(identifiant, [&] {
    if (demande.mode == mode_conversion::plage_cadre)
      mesurer_gris_du_cadre(demande, plhs, prhs);
    else
      convertir_en_gris(demande, plhs, prhs);
  });
}
