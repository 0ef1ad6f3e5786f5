/*
 * Checks the inputs of a conversion call through the mex API and hands back what was read: the
 * mode, a grey level or a frame. A refusal goes through mexErrMsgTxt, which leaves the MEX
 * function, so each test can rely on those before it. The mode comes first, as it tells which
 * inputs exist.
 */
#include "verification.h"

#include "etirement.h"
#include "hote/entrees.h"

namespace cascade {

mode_conversion choisir_mode(int nlhs, int nrhs) {
  if (nrhs == 1 && nlhs == 1) return mode_conversion::etirement_complet;
  if (nrhs == 3 && nlhs == 1) return mode_conversion::etirement_borne;
  if (nrhs == 3 && nlhs == 2) return mode_conversion::plage_cadre;
  mexErrMsgTxt("Mauvais nombre d'arguments");
  return mode_conversion::etirement_complet;  // not reached
}

void verifier_champ(const mxArray* champ) {
  if (!est_reel_double(champ)) mexErrMsgTxt("Le champ doit etre une matrice reelle de doubles !");
  if (mxGetM(champ) == 0 || mxGetN(champ) == 0) mexErrMsgTxt("Le champ est vide !");
}

uint8_t lire_niveau(const mxArray* niveau) {
  // An empty matrix has no first element to read, so it is refused before premiere_valeur.
  if (!est_reel_double(niveau) || mxGetM(niveau) == 0 || mxGetN(niveau) == 0) {
    mexErrMsgTxt("Les niveaux de gris doivent etre des doubles reels !");
  }
  return octet_bas(premiere_valeur(niveau));
}

cadre_zoom verifier_cadre(const mxArray* image, const mxArray* cadre) {
  if (!mxIsUint8(image) || mxIsComplex(image)) {
    mexErrMsgTxt("L'image doit etre une matrice reelle d'octets (uint8) !");
  }
  // Four elements, then real doubles: both must hold before mxGetPr is read as four values.
  if (!est_vecteur_de(cadre, 4)) mexErrMsgTxt("Le cadre du zoom doit avoir quatre parametres !");
  if (!est_reel_double(cadre)) mexErrMsgTxt("Le cadre du zoom doit etre fait de doubles reels !");
  cadre_zoom lu{};
  if (!lire_cadre(mxGetPr(cadre), mxGetM(image), mxGetN(image), &lu)) {
    mexErrMsgTxt("Le cadre du zoom sort de l'image !");
  }
  return lu;
}

}  // namespace cascade
