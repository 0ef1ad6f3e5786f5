// Checks of the composition's inputs, in order, each with its message.
#include "composition.h"
#include "hote/entrees.h"

namespace cascade {

namespace {

const char* const message_forme = "La matrice des points de la forme est invalide !";

// A draw matrix and its zone list, refused unless a simulation, a zoom or a composition
// could have written them.
simulation_entree verifier_simulation(const mxArray* tirages, const mxArray* liste) {
  if (mxGetM(tirages) != 6) mexErrMsgTxt("Mauvais nombre de lignes pour la matrice des tirages !");
  if (!est_reel_double(tirages) || mxGetN(tirages) > INT32_MAX)
    mexErrMsgTxt("La matrice des tirages doit etre une matrice reelle de doubles !");
  if (!est_reel_double(liste) || mxGetM(liste) != 1)
    mexErrMsgTxt("La liste des zones doit etre un vecteur ligne reel de doubles !");
  simulation_entree s;
  s.liste = mxGetPr(liste);
  s.longueur_liste = mxGetN(liste);
  if (const char* message = verifier_liste_zones(s.liste, s.longueur_liste)) mexErrMsgTxt(message);
  s.tirages = tirages_de(mxGetPr(tirages));
  s.n_tirages = mxGetN(tirages);
  if (const char* message = verifier_tirages(s.tirages, s.n_tirages, s.liste))
    mexErrMsgTxt(message);
  return s;
}

}  // namespace

demande_composition valider_composition(int nlhs, int nrhs, const mxArray* prhs[]) {
  demande_composition d;
  if (nrhs != 3 && nrhs != 4) mexErrMsgTxt("Il faut trois ou quatre entrees !");
  if (nlhs != 2) mexErrMsgTxt("Il faut deux sorties !");
  d.insertion = nrhs == 4;
  if (!d.insertion) {
    // Three points make the spline system singular: a cutting outline needs four.
    const mxArray* contour = prhs[2];
    if (!est_reel_double(contour) || mxGetN(contour) != 2 || mxGetM(contour) <= 3)
      mexErrMsgTxt(message_forme);
    d.contour = mxGetPr(contour);
    d.n_points_contour = mxGetM(contour);
  }
  d.premiere = verifier_simulation(prhs[0], prhs[1]);
  if (d.insertion) {
    d.seconde = verifier_simulation(prhs[2], prhs[3]);
    const int32_t n = points_zone_0(d.seconde.liste);
    if (n == 0)
      mexErrMsgTxt(
          "La zone 0 de la seconde liste n'a pas de contour : seule une simulation decoupee "
          "peut etre inseree !");
    if (n < 4) mexErrMsgTxt(message_forme);
  }
  return d;
}

}  // namespace cascade
