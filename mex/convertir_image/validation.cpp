// Checks of a conversion call: argument counts, then each input in order.
#include "conversion.h"
#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"

namespace cascade::convertir_image {

namespace {

// Both counts are needed: three inputs mean a bounded stretch with one output, a frame range with
// two. A call with nlhs = 0 is refused, and mode is then left unwritten.
const char* choisir_mode(int nlhs, int nrhs, mode_conversion* mode) {
  if (nrhs == 1 && nlhs == 1) {
    *mode = mode_conversion::etirement_complet;
  } else if (nrhs == 3 && nlhs == 1) {
    *mode = mode_conversion::etirement_borne;
  } else if (nrhs == 3 && nlhs == 2) {
    *mode = mode_conversion::plage_cadre;
  } else {
    return "Mauvais nombre d'arguments";
  }
  return nullptr;
}

const char* verifier_champ(const hote::vue_entree& champ) {
  if (!est_reel_double(champ)) return "Le champ doit etre une matrice reelle de doubles !";
  if (champ.lignes == 0 || champ.colonnes == 0) return "Le champ est vide !";
  // The grey image, one byte per element.
  if (!memoire_suffisante(besoin_memoire().ajouter(champ.lignes, champ.colonnes, 1)))
    return message_memoire;
  return nullptr;
}

// Emptiness is tested before premiere_valeur reads the first element. A level is never refused for
// its size: 300 wraps to 44.
const char* lire_niveau(const hote::vue_entree& niveau, uint8_t* valeur) {
  if (!est_reel_double(niveau) || niveau.lignes == 0 || niveau.colonnes == 0) {
    return "Les niveaux de gris doivent etre des doubles reels !";
  }
  *valeur = octet_bas(premiere_valeur(niveau));
  return nullptr;
}

const char* verifier_cadre(const hote::vue_entree& image, const hote::vue_entree& cadre,
                           cadre_zoom* lu) {
  if (image.classe != hote::classe_element::non_signe8 || image.complexe) {
    return "L'image doit etre une matrice reelle d'octets (uint8) !";
  }
  // Shape and type come first because lire_cadre reads four doubles through the pointer.
  if (!est_vecteur_de(cadre, 4)) return "Le cadre du zoom doit avoir quatre parametres !";
  if (!est_reel_double(cadre)) return "Le cadre du zoom doit etre fait de doubles reels !";
  // On an image of 20 columns, first column 18 with 3 columns is refused since 18 + 3 > 20. An
  // empty image always fails here, as no start lies below a size of 0.
  if (!lire_cadre(cadre.reels(), image.lignes, image.colonnes, lu)) {
    return "Le cadre du zoom sort de l'image !";
  }
  return nullptr;
}

}  // namespace

// The counts go first: they establish that prhs[1] and prhs[2] exist before either is read. After
// a refusal demande may be partly filled, so it must not be used.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_conversion& demande) {
  if (const char* refus = choisir_mode(nlhs, nrhs, &demande.mode)) return refus;
  // prhs[0] is not checked in this mode.
  if (demande.mode == mode_conversion::plage_cadre) return verifier_cadre(prhs[1], prhs[2], &demande.cadre);
  if (const char* refus = verifier_champ(prhs[0])) return refus;
  // A full stretch keeps the default levels 0 and 255.
  if (demande.mode == mode_conversion::etirement_borne) {
    if (const char* refus = lire_niveau(prhs[1], &demande.bas)) return refus;
    if (const char* refus = lire_niveau(prhs[2], &demande.haut)) return refus;
  }
  return nullptr;
}

}  // namespace cascade::convertir_image
