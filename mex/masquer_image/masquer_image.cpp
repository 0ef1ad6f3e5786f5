// masquer_image: the part of an image inside a closed spline outline, over the
// outline's bounding box clipped to the image, zero outside the outline.
//   sous_image = masquer_image(forme, image)
#include <cstdint>

#include "hote/frontiere.h"
#include "masquage.h"
#include "hote/interface.h"

namespace cascade::masquer_image {
namespace {

hote::issue_appel executer(const hote::appel& a) {
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  const hote::vue_entree& forme = a.entrees[0];
  const hote::vue_entree& image = a.entrees[1];
  const std::size_t M = image.lignes;
  const std::size_t P = image.colonnes;

  return executer_protege(reglage, [&](portee_appel& portee) {
    const spline_forme spline = preparer_spline(forme.reels(), static_cast<int32_t>(forme.lignes));
    const boite_masque boite = boite_de_forme(spline, M, P);
    if (!memoire_suffisante(besoin_masque(spline, boite))) refuser(message_memoire);
    masquer(portee, spline, image.reels(), M, boite,
            a.hote->creer_doubles(0, boite.lignes(), boite.colonnes()));
  });
}

}  // namespace
}  // namespace cascade::masquer_image

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"masquer_image", "cascade:masquer_image", &masquer_image::executer};
  return p;
}
