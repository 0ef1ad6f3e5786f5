// Checks of the zoom's inputs, in order, each with its message.
#include <cmath>
#include <cstdint>

#include "hote/entrees.h"
#include "zoom.h"

namespace cascade {

namespace {

bool est_scalaire_positif(const mxArray* a) {
  return est_scalaire(a) && !(premiere_valeur(a) <= 0.0);
}

// Node count trunc(q) + 1 along one side, or 0 when it does not fit a positive int32
// (a NaN quotient included).
int32_t noeuds(double q) {
  if (!(q > -1.0 && q < 2147483647.0)) return 0;
  return static_cast<int32_t>(q) + 1;
}

}  // namespace

demande_zoom valider_zoom(int nlhs, int nrhs, const mxArray* prhs[]) {
  demande_zoom d;
  if (nrhs != 6) mexErrMsgTxt("Il faut six arguments en entree !");
  if (nlhs != 3 && nlhs != 5) mexErrMsgTxt("Il faut trois ou cinq arguments en sortie !");

  if (!est_vecteur_de(prhs[0], 4)) mexErrMsgTxt("Le cadre du zoom doit avoir quatre parametres !");
  const double* cadre = mxGetPr(prhs[0]);
  d.x_cadre = cadre[0];
  d.y_cadre = cadre[1];
  d.largeur = cadre[2];
  d.hauteur = cadre[3];

  if (!est_scalaire_positif(prhs[1])) mexErrMsgTxt("dx doit etre un scalaire strictement positif !");
  d.dx = premiere_valeur(prhs[1]);
  d.nx = noeuds(d.largeur / d.dx);
  d.ny = noeuds(d.hauteur / d.dx);

  if (!est_scalaire_positif(prhs[2])) mexErrMsgTxt("r_min doit etre un scalaire strictement positif !");
  d.r_min = premiere_valeur(prhs[2]);
  if (!est_scalaire_positif(prhs[3]))
    mexErrMsgTxt("r_min_prec doit etre un scalaire strictement positif !");
  d.r_min_prec = premiere_valeur(prhs[3]);
  if (d.r_min_prec >= 1.0) mexErrMsgTxt("r_min_prec doit etre strictement inferieur a 1 !");
  if (!(d.r_min <= d.r_min_prec)) mexErrMsgTxt("r_min doit etre inferieur a r_min_prec !");
  d.c = 1.0 / (d.r_min * d.r_min) - 1.0 / (d.r_min_prec * d.r_min_prec);

  const mxArray* tirages = prhs[4];
  const mxArray* liste = prhs[5];
  if (mxGetM(tirages) != 6) mexErrMsgTxt("Mauvais nombre de lignes pour la matrice des tirages !");

  // Beyond the documented checks: arrays that a simulation, a zoom or a composition could
  // not have written are refused rather than trusted.
  if (!est_reel_double(tirages) || mxGetN(tirages) > INT32_MAX)
    mexErrMsgTxt("La matrice des tirages doit etre une matrice reelle de doubles !");
  if (!est_reel_double(liste) || mxGetM(liste) != 1)
    mexErrMsgTxt("La liste des zones doit etre un vecteur ligne reel de doubles !");
  d.liste = mxGetPr(liste);
  d.longueur_liste = mxGetN(liste);
  if (const char* message = verifier_liste_zones(d.liste, d.longueur_liste)) mexErrMsgTxt(message);
  d.tirages = tirages_de(mxGetPr(tirages));
  d.n_tirages = static_cast<int32_t>(mxGetN(tirages));
  if (const char* message = verifier_tirages(d.tirages, mxGetN(tirages), d.liste))
    mexErrMsgTxt(message);
  if (points_zone_0(d.liste) > 0)
    mexErrMsgTxt(
        "La zone 0 de la liste a un contour : une liste decoupee doit etre inseree dans une "
        "simulation avant tout zoom !");
  if (d.nx == 0 || d.ny == 0)
    mexErrMsgTxt("Le cadre du zoom et dx ne donnent pas une grille valide !");
  return d;
}

}  // namespace cascade
