// Checks of a simulation's inputs, in their fixed order, and the derived values: shared
// by the simulation and its windows. Each check returns the message of its refusal,
// nullptr when the input is sound.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hote/entrees.h"
#include "simulation/simulation.h"
#include "tirages/loi.h"
#include "tirages/motifs.h"
#include "tirages/sorties.h"
#include "tirages/tirage.h"

namespace cascade {
namespace {

// Limits of the 32-bit grid and candidate counts: nx, ny and N. A window of the field
// holds its own nodes only, so the whole grid's node count is not limited; a field made
// by tiles keeps the limit of each side only, its candidates exact in a double.
const char* calculer_grille(double colonnes, double lignes, portee_simulation portee,
                            parametres_simulation& p) {
  if (!(colonnes < 2147483647.0 && lignes < 2147483647.0))
    return "La grille est trop grande : x_max/dx et y_max/dx doivent rester sous 2147483647 !";
  p.nx = static_cast<int32_t>(colonnes) + 1;
  p.ny = static_cast<int32_t>(lignes) + 1;
  if (portee == portee_simulation::par_tuiles) {
    if (!(candidats_simulation(p.loi.densite, p.c, p.x_max, p.y_max) < 9007199254740992.0))
      return "Le nombre de points a tirer est trop grand : il doit rester sous 9007199254740992 !";
    return nullptr;
  }
  if (portee == portee_simulation::appel && static_cast<int64_t>(p.nx) * p.ny > INT32_MAX)
    return "La grille a trop de noeuds : nx*ny doit rester sous 2147483648 !";
  const double candidats = candidats_simulation(p.loi.densite, p.c, p.x_max, p.y_max);
  if (!(candidats < candidats_simulation_max)) return message_trop_de_candidats;
  p.N = static_cast<int32_t>(candidats);
  return nullptr;
}

}  // namespace

const char* valider_entrees_simulation(int nrhs, const hote::vue_entree* prhs,
                                       parametres_simulation& p, const char* message_sans_forme,
                                       portee_simulation portee) {
  if (const char* m = lire_positif(prhs[0], "x_max doit etre un scalaire strictement positif !",
                                   p.x_max))
    return m;
  if (const char* m = lire_positif(prhs[1], "y_max doit etre un scalaire strictement positif !",
                                   p.y_max))
    return m;
  if (const char* m = lire_positif(prhs[2], "r_min doit etre un scalaire strictement positif !",
                                   p.r_min))
    return m;
  if (!(p.r_min < 1.0)) return "r_min doit etre strictement inferieur a 1 !";
  p.c = 1.0 / (p.r_min * p.r_min) - 1.0;
  if (const char* m =
          lire_positif(prhs[3], "dx doit etre un scalaire strictement positif !", p.dx))
    return m;
  // An infinite x_max or y_max is refused with the grid's limits; an infinite dx would
  // leave a grid of one node.
  if (!std::isfinite(p.dx)) return "dx doit etre fini !";
  // nx and ny: their range is checked with the limits below.
  const double colonnes = p.x_max / p.dx;
  const double lignes = p.y_max / p.dx;

  if (const char* m =
          lire_mode(prhs[4], premiere_loi, derniere_loi, "type_loi doit etre un scalaire !",
                    message_loi_inconnue, p.loi.type_loi))
    return m;
  if (!(est_reel_double(prhs[5]) && est_vecteur_de(prhs[5], 3)))
    return "Mauvais nombre de parametres de loi !";
  const double* parametres = prhs[5].reels();
  p.loi.a = parametres[0];
  p.loi.b = parametres[1];
  p.loi.densite = parametres[2];
  if (const char* m = refus_parametres_loi(p.loi)) return m;
  if (const char* m = refus_parametres_non_finis(p.loi)) return m;
  const normalisation_loi n_loi = normalisation(p.loi);
  p.L = n_loi.L;
  // Reported by the entry even when a later check fails, as it comes at this step.
  p.avertir_convergence = n_loi.K < -1.0;

  if (const char* m = lire_motif_et_angle(prhs[6], prhs[7], p.motif, p.angle)) return m;
  if (a_donnees_forme(p.motif)) {
    if (nrhs != 9) return message_sans_forme;
    if (const char* m = lire_donnees_forme(prhs[8], p.motif, p.forme)) return m;
  }
  p.code_noyau = code_noyau_de(p.motif, p.angle);

  // Limits of the 32-bit grid and candidate counts, before anything is allocated.
  return calculer_grille(colonnes, lignes, portee, p);
}

besoin_memoire besoin_avant_tirage(int nlhs, int32_t nx, int32_t ny,
                                   const parametres_simulation& p) {
  besoin_memoire besoin = besoin_sorties(nlhs, 0, nx, ny);
  besoin.ajouter(static_cast<std::uint64_t>(p.forme.x.size()), 10 * sizeof(double));
  return besoin;
}

}  // namespace cascade
