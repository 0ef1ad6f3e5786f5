// Checks of the window inputs, in their fixed order. Each check returns the message of
// its refusal, nullptr when the input is sound.
#include <cmath>
#include <cstdint>

#include "fenetre_plugin.h"
#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"

namespace cascade::simuler_fenetre {
namespace {

// Inputs before the simulation's own: the window and the seed.
constexpr int entrees_propres = 2;

// The window [first column, first row, columns, rows], its first node 1-based as Octave
// indexes Qr, kept as doubles until the grid is known.
const char* lire_fenetre(const hote::vue_entree& a, double v[4]) {
  if (!(est_reel_double(a) && est_vecteur_de(a, 4)))
    return "fenetre doit etre un vecteur de quatre entiers !";
  const double* e = a.reels();
  for (int k = 0; k < 4; ++k) {
    if (!est_entier(e[k])) return "fenetre doit etre un vecteur de quatre entiers !";
    v[k] = e[k];
  }
  if (!(v[0] >= 1.0 && v[1] >= 1.0))
    return "La premiere colonne et la premiere ligne de la fenetre doivent etre au moins 1 !";
  if (!(v[2] >= 1.0 && v[3] >= 1.0))
    return "La fenetre doit avoir au moins une colonne et une ligne !";
  return nullptr;
}

// The window within the grid: its last column and row are nodes of the simulation.
const char* placer_fenetre(const double v[4], const parametres_simulation& p, fenetre_grille& f) {
  if (!(v[0] - 1.0 + v[2] <= static_cast<double>(p.nx) &&
        v[1] - 1.0 + v[3] <= static_cast<double>(p.ny)))
    return "La fenetre doit tenir dans la grille de la simulation !";
  f = fenetre_grille{static_cast<int32_t>(v[0]) - 1, static_cast<int32_t>(v[1]) - 1,
                     static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_fenetre& d) {
  if (nrhs != 10 && nrhs != 11) return "Il faut dix ou onze arguments en entree !";
  if (nlhs != 3 && nlhs != 5) return "Il faut trois ou cinq arguments en sortie !";
  double fenetre[4];
  if (const char* m = lire_fenetre(prhs[0], fenetre)) return m;
  if (const char* m = lire_graine_explicite(prhs[1], d.graine)) return m;
  if (const char* m =
          valider_entrees_simulation(nrhs - entrees_propres, prhs + entrees_propres, d.simulation,
                                     "Il faut onze arguments en entree !",
                                     portee_simulation::fenetre))
    return m;
  if (const char* m = placer_fenetre(fenetre, d.simulation, d.fenetre)) return m;
  if (!memoire_suffisante(besoin_avant_tirage(nlhs, d.fenetre.nx, d.fenetre.ny, d.simulation)))
    return message_memoire;
  return nullptr;
}

}  // namespace cascade::simuler_fenetre
