// masquer_image: the part of an image inside a closed spline outline, over the
// outline's bounding box clipped to the image, zero outside the outline.
//   sous_image = masquer_image(forme, image)
#include <cstdint>

#include "hote/frontiere.h"
#include "masquage.h"
#include "mex.h"

namespace {
constexpr const char* identifiant = "cascade:masquer_image";
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  if (const char* refus = valider_entrees(nlhs, nrhs, prhs)) cascade::echouer(identifiant, refus);
  regler_fils();
  const mxArray* forme = prhs[0];
  const mxArray* image = prhs[1];
  const std::size_t M = mxGetM(image);
  const std::size_t P = mxGetN(image);

  executer_protege(identifiant, [&] {
    const spline_forme spline = preparer_spline(mxGetPr(forme), static_cast<int32_t>(mxGetM(forme)));
    const boite_masque boite = boite_de_forme(spline, M, P);
    if (!memoire_suffisante(besoin_masque(spline, boite))) refuser(message_memoire);
    plhs[0] = mxCreateDoubleMatrix(boite.lignes(), boite.colonnes(), mxREAL);
    masquer(spline, mxGetPr(image), M, boite, mxGetPr(plhs[0]));
  });
}
