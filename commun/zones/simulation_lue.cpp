// A simulation handed back by the caller: its draw matrix and its zone list, refused
// unless a simulation, a zoom or a composition could have written them.
#include <cstdint>

#include "hote/entrees.h"
#include "zones/zones.h"

namespace cascade {

const char* lire_simulation(const hote::vue_entree& tirages, const hote::vue_entree& liste,
                            simulation_lue& s) {
  if (tirages.lignes != 6) return "Mauvais nombre de lignes pour la matrice des tirages !";
  if (!est_reel_double(tirages) || tirages.colonnes > INT32_MAX)
    return "La matrice des tirages doit etre une matrice reelle de doubles !";
  if (!est_reel_double(liste) || liste.lignes != 1)
    return "La liste des zones doit etre un vecteur ligne reel de doubles !";
  s.liste = liste.reels();
  s.longueur_liste = liste.colonnes;
  if (const char* message = verifier_liste_zones(s.liste, s.longueur_liste)) return message;
  s.tirages = tirages_de(tirages.reels());
  s.n_tirages = tirages.colonnes;
  return verifier_tirages(s.tirages, s.n_tirages, s.liste);
}

}  // namespace cascade
