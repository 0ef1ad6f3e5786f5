// Checks of the composition's inputs, in order; each returns its refusal's message,
// nullptr when the input is sound.
#include "composition.h"
#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "spline/contour.h"

namespace cascade::composer_zones {

namespace {

const char* const message_forme = "La matrice des points de la forme est invalide !";

// An upper bound of what either mode needs: the kept draws and the output matrix (each
// at most every draw of both simulations, the second's copied once more), the lists'
// copies and the output list (at most both lists and the cutting outline).
besoin_memoire besoin_composition(const demande_composition& d) {
  besoin_memoire besoin;
  besoin.ajouter(d.premiere.n_tirages, 2 * sizeof(tirage));
  besoin.ajouter(d.seconde.n_tirages, 2 * sizeof(tirage));
  besoin.ajouter(d.premiere.longueur_liste, 2 * sizeof(double));
  besoin.ajouter(d.seconde.longueur_liste, 2 * sizeof(double));
  besoin.ajouter(d.n_points_contour, 4 * sizeof(double));
  return besoin;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_composition& d) {
  if (nrhs != 3 && nrhs != 4) return "Il faut trois ou quatre entrees !";
  if (nlhs != 2) return "Il faut deux sorties !";
  d.insertion = nrhs == 4;
  if (!d.insertion) {
    // Three points make the spline system singular: a cutting outline needs four.
    const hote::vue_entree& contour = prhs[2];
    if (!est_reel_double(contour) || contour.colonnes != 2 || contour.lignes <= 3)
      return message_forme;
    if (const char* m = verifier_contour(contour.reels(), contour.lignes, nature_contour::spline))
      return m;
    d.contour = contour.reels();
    d.n_points_contour = contour.lignes;
  }
  if (const char* m = lire_simulation(prhs[0], prhs[1], d.premiere)) return m;
  if (d.insertion) {
    if (const char* m = lire_simulation(prhs[2], prhs[3], d.seconde)) return m;
    const int32_t n = points_zone_0(d.seconde.liste);
    if (n == 0)
      return "La zone 0 de la seconde liste n'a pas de contour : seule une simulation "
             "decoupee peut etre inseree !";
    if (n < 4) return message_forme;
  }
  if (!memoire_suffisante(besoin_composition(d))) return message_memoire;
  return nullptr;
}

}  // namespace cascade::composer_zones
