// convertir_image: a field stretched onto 8-bit grey levels, or the grey range of an
// 8-bit image inside a zoom frame. The mode follows from the argument counts:
//   image = convertir_image(champ)
//   image = convertir_image(champ, bas, haut)
//   [minimum, maximum] = convertir_image(ignore, image, cadre)
#include <cstdint>

#include "conversion.h"
#include "hote/frontiere.h"
#include "hote/interface.h"

namespace cascade::convertir_image {
namespace {

// Reads the field twice: mesurer_plage needs every value before the scale is known, then etirer
// writes the levels. In a constant finite field the range is 0, so the product with the scale is
// not a number and octet_bas turns every element into 0, whatever bas is.
void convertir_en_gris(portee_appel& portee, const demande_conversion& demande, hote::hote_appel& hote,
                       const hote::vue_entree* entrees) {
  const hote::vue_entree& champ = entrees[0];
  const std::size_t lignes = champ.lignes;
  const std::size_t colonnes = champ.colonnes;
  const double* valeurs = champ.reels();
  const plage_champ plage = mesurer_plage(portee, valeurs, lignes * colonnes);
  // With a range of 2 to 6, bas 200 and haut 100, the scale is -100 / 4 = -25 and the value 3
  // becomes 175.
  const etirement e = demande.mode == mode_conversion::etirement_borne
                          ? etirement_borne(plage, demande.bas, demande.haut)
                          : etirement_complet(plage);
  etirer(portee, valeurs, lignes * colonnes, e, hote.creer_octets(0, lignes, colonnes));
}

// The first input is never read here; the cast to bytes relies on valider_entrees having accepted
// the second as a real uint8 image.
void mesurer_gris_du_cadre(portee_appel& portee, const demande_conversion& demande, hote::hote_appel& hote,
                           const hote::vue_entree* entrees) {
  const hote::vue_entree& image = entrees[1];
  const plage_octets plage =
      mesurer_cadre(portee, static_cast<const uint8_t*>(image.donnees), image.lignes, demande.cadre);
  double* minimum = hote.creer_doubles(0, 1, 1);
  double* maximum = hote.creer_doubles(1, 1, 1);
  minimum[0] = plage.minimum;
  maximum[0] = plage.maximum;
}

hote::issue_appel executer(const hote::appel& a) {
  demande_conversion demande;
  // A refusal returns before any output is created, so both helpers read their inputs without
  // checking them again.
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande)) return {refus};
  const reglage_calcul reglage = regler_fils(*a.hote);
  return executer_protege(reglage, [&](portee_appel& portee) {
    if (demande.mode == mode_conversion::plage_cadre)
      mesurer_gris_du_cadre(portee, demande, *a.hote, a.entrees);
    else
      convertir_en_gris(portee, demande, *a.hote, a.entrees);
  });
}

}  // namespace
}  // namespace cascade::convertir_image

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  // Static because the caller receives a reference, which must outlive this call.
  static const plugin p{"convertir_image", "cascade:convertir_image", &convertir_image::executer};
  return p;
}
