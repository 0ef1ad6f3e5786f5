// Checks of a conversion call: argument counts, then each input in order.
#include "conversion.h"
#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"

namespace cascade {

namespace {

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

const char* verifier_champ(const mxArray* champ) {
  if (!est_reel_double(champ)) return "Le champ doit etre une matrice reelle de doubles !";
  if (mxGetM(champ) == 0 || mxGetN(champ) == 0) return "Le champ est vide !";
  // The grey image, one byte per element.
  if (!memoire_suffisante(besoin_memoire().ajouter(mxGetM(champ), mxGetN(champ), 1))) return message_memoire;
  return nullptr;
}

const char* lire_niveau(const mxArray* niveau, uint8_t* valeur) {
  if (!est_reel_double(niveau) || mxGetM(niveau) == 0 || mxGetN(niveau) == 0) {
    return "Les niveaux de gris doivent etre des doubles reels !";
  }
  *valeur = octet_bas(premiere_valeur(niveau));
  return nullptr;
}

const char* verifier_cadre(const mxArray* image, const mxArray* cadre, cadre_zoom* lu) {
  if (!mxIsUint8(image) || mxIsComplex(image)) {
    return "L'image doit etre une matrice reelle d'octets (uint8) !";
  }
  if (!est_vecteur_de(cadre, 4)) return "Le cadre du zoom doit avoir quatre parametres !";
  if (!est_reel_double(cadre)) return "Le cadre du zoom doit etre fait de doubles reels !";
  if (!lire_cadre(mxGetPr(cadre), mxGetM(image), mxGetN(image), lu)) {
    return "Le cadre du zoom sort de l'image !";
  }
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const mxArray* prhs[],
                            demande_conversion& demande) {
  if (const char* refus = choisir_mode(nlhs, nrhs, &demande.mode)) return refus;
  if (demande.mode == mode_conversion::plage_cadre) return verifier_cadre(prhs[1], prhs[2], &demande.cadre);
  if (const char* refus = verifier_champ(prhs[0])) return refus;
  if (demande.mode == mode_conversion::etirement_borne) {
    if (const char* refus = lire_niveau(prhs[1], &demande.bas)) return refus;
    if (const char* refus = lire_niveau(prhs[2], &demande.haut)) return refus;
  }
  return nullptr;
}

}  // namespace cascade
