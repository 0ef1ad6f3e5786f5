// The body of one window, run once every input has been checked.
#include <cstddef>
#include <cstring>

#include "fenetre/fenetre.h"
#include "fenetre_plugin.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "tirages/sorties.h"
#include "zones/zones.h"

namespace cascade::simuler_fenetre {

void simuler_fenetre(portee_appel& portee, const demande_fenetre& d, int nlhs,
                     hote::hote_appel& hote) {
  const parametres_simulation& p = d.simulation;
  const fenetre_grille& f = d.fenetre;
  formes_simulation formes;
  preparer_formes(p, formes);
  tirages_fenetre t;
  tirer_fenetre(portee, p, d.graine, f, t);
  const int32_t n = static_cast<int32_t>(t.tirages.size());

  // The window's kept count is known: its outputs and the zone list must still fit.
  besoin_memoire besoin = besoin_sorties(nlhs, n, f.nx, f.ny);
  besoin.ajouter(longueur_liste_fenetre(formes), sizeof(double));
  if (!memoire_suffisante(besoin)) refuser(message_memoire);

  double* Qr = hote.creer_doubles(sortie_champ, static_cast<std::size_t>(f.ny), static_cast<std::size_t>(f.nx));
  tirage* tirages = tirages_de(hote.creer_doubles(sortie_tirages, 6, static_cast<std::size_t>(n)));
  if (nlhs == sorties_avec_noeuds) {
    // The rows are those of the window's own nodes, not of nodes from node 0.
    double* abscisses = hote.creer_doubles(sortie_abscisses, 1, static_cast<std::size_t>(f.nx));
    double* ordonnees = hote.creer_doubles(sortie_ordonnees, 1, static_cast<std::size_t>(f.ny));
    ecrire_lignes_noeuds(f.i0, f.j0, f.nx, f.ny, p.dx, abscisses, ordonnees);
  }
  if (n > 0) std::memcpy(tirages, t.tirages.data(), static_cast<std::size_t>(n) * sizeof(tirage));
  champ_fenetre(portee, p, formes, f, t, Qr);
  double* liste = nullptr;
  construire_liste_zones(formes.tables, t.n_shapers, hote, sortie_zones, &liste);
}

}  // namespace cascade::simuler_fenetre
