// Checks of the zoom's inputs, in order; each returns its refusal's message, nullptr
// when the input is sound.
#include <cmath>
#include <cstdint>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "tirages/sorties.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

namespace {

// Inputs read as doubles must hold doubles: another class fails its step's check.
bool est_scalaire_positif(const hote::vue_entree& a) {
  return est_reel_double(a) && est_scalaire(a) && !(premiere_valeur(a) <= 0.0);
}

// Node count trunc(q) + 1 along one side, or 0 when it does not fit a positive int32
// (a NaN quotient included).
int32_t noeuds(double q) {
  if (!(q > -1.0 && q < 2147483647.0)) return 0;
  return static_cast<int32_t>(q) + 1;
}

// What the call needs before any pulse is drawn: the outputs with no draw yet and the
// zoom's own copies of the draws (with their original zone) and of the list.
besoin_memoire besoin_avant_tirage(int nlhs, const demande_zoom& d) {
  besoin_memoire besoin = besoin_sorties(nlhs, 0, d.nx, d.ny);
  besoin.ajouter(d.simulation.n_tirages, sizeof(tirage) + sizeof(int16_t));
  besoin.ajouter(d.simulation.longueur_liste, sizeof(double));
  return besoin;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_zoom& d) {
  if (nrhs != 6) return "Il faut six arguments en entree !";
  if (nlhs != 3 && nlhs != 5) return "Il faut trois ou cinq arguments en sortie !";

  if (!est_reel_double(prhs[0]) || !est_vecteur_de(prhs[0], 4))
    return "Le cadre du zoom doit avoir quatre parametres !";
  const double* cadre = prhs[0].reels();
  d.x_cadre = cadre[0];
  d.y_cadre = cadre[1];
  d.largeur = cadre[2];
  d.hauteur = cadre[3];
  // A size that is not finite leaves no valid grid, refused with the grid below.
  if (!(std::isfinite(d.x_cadre) && std::isfinite(d.y_cadre)))
    return "x_cadre et y_cadre doivent etre finis !";

  if (!est_scalaire_positif(prhs[1])) return "dx doit etre un scalaire strictement positif !";
  d.dx = premiere_valeur(prhs[1]);
  // An infinite dx would leave a grid of one node; a NaN one leaves none, refused with
  // the grid below.
  if (std::isinf(d.dx)) return "dx doit etre fini !";
  d.nx = noeuds(d.largeur / d.dx);
  d.ny = noeuds(d.hauteur / d.dx);

  if (!est_scalaire_positif(prhs[2])) return "r_min doit etre un scalaire strictement positif !";
  d.r_min = premiere_valeur(prhs[2]);
  if (!est_scalaire_positif(prhs[3]))
    return "r_min_prec doit etre un scalaire strictement positif !";
  d.r_min_prec = premiere_valeur(prhs[3]);
  if (d.r_min_prec >= 1.0) return "r_min_prec doit etre strictement inferieur a 1 !";
  if (!(d.r_min <= d.r_min_prec)) return "r_min doit etre inferieur a r_min_prec !";
  d.c = 1.0 / (d.r_min * d.r_min) - 1.0 / (d.r_min_prec * d.r_min_prec);

  // Beyond the row count, arrays that a simulation, a zoom or a composition could not
  // have written are refused rather than trusted.
  if (const char* m = lire_simulation(prhs[4], prhs[5], d.simulation)) return m;
  if (points_zone_0(d.simulation.liste) > 0)
    return "La zone 0 de la liste a un contour : une liste decoupee doit etre inseree dans "
           "une simulation avant tout zoom !";
  if (d.nx == 0 || d.ny == 0) return "Le cadre du zoom et dx ne donnent pas une grille valide !";
  // As in the simulation, the grid's node count must fit a signed 32-bit integer.
  if (static_cast<int64_t>(d.nx) * d.ny > INT32_MAX)
    return "La grille a trop de noeuds : nx*ny doit rester sous 2147483648 !";
  if (!memoire_suffisante(besoin_avant_tirage(nlhs, d))) return message_memoire;
  return nullptr;
}

}  // namespace cascade::zoomer_cascade
