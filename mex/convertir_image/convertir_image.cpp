// convertir_image: a field stretched onto 8-bit grey levels, or the grey range of an
// 8-bit image inside a zoom frame. The mode follows from the argument counts:
//   image = convertir_image(champ)
//   image = convertir_image(champ, bas, haut)
//   [minimum, maximum] = convertir_image(ignore, image, cadre)
#include <cstdint>

#include "cadre.h"
#include "etirement.h"
#include "hote/frontiere.h"
#include "mex.h"
#include "verification.h"

namespace cascade {
namespace {

void convertir_en_gris(mode_conversion mode, mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* champ = prhs[0];
  verifier_champ(champ);
  uint8_t bas = 0;
  uint8_t haut = 255;
  if (mode == mode_conversion::etirement_borne) {
    bas = lire_niveau(prhs[1]);
    haut = lire_niveau(prhs[2]);
  }
  regler_fils();
  const std::size_t lignes = mxGetM(champ);
  const std::size_t colonnes = mxGetN(champ);
  const double* valeurs = mxGetPr(champ);

  executer_protege([&] {
    const plage_champ plage = mesurer_plage(valeurs, lignes * colonnes);
    const etirement e = mode == mode_conversion::etirement_borne
                            ? etirement_borne(plage, bas, haut)
                            : etirement_complet(plage);
    plhs[0] = mxCreateNumericMatrix(lignes, colonnes, mxUINT8_CLASS, mxREAL);
    etirer(valeurs, lignes * colonnes, e, static_cast<uint8_t*>(mxGetData(plhs[0])));
  });
}

void mesurer_gris_du_cadre(mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* image = prhs[1];
  const cadre_zoom cadre = verifier_cadre(image, prhs[2]);
  regler_fils();

  plage_octets plage{};
  executer_protege([&] {
    plage = mesurer_cadre(static_cast<const uint8_t*>(mxGetData(image)), mxGetM(image), cadre);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
  });
  mxGetPr(plhs[0])[0] = plage.minimum;
  mxGetPr(plhs[1])[0] = plage.maximum;
}

}  // namespace
}  // namespace cascade

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  const mode_conversion mode = choisir_mode(nlhs, nrhs);
  if (mode == mode_conversion::plage_cadre) {
    mesurer_gris_du_cadre(plhs, prhs);
  } else {
    convertir_en_gris(mode, plhs, prhs);
  }
}
