// The simulation's result slots, created through the host once the draws are counted.
#include "simulation.h"
#include "tirages/sorties.h"

namespace cascade::simuler_cascade {

void allocation_sorties(hote::hote_appel& hote, int32_t nlhs, tirage** tirages, int32_t n,
                        double** Qr, int32_t nx, int32_t ny, double dx) {
  *Qr = hote.creer_doubles(sortie_champ, static_cast<std::size_t>(ny), static_cast<std::size_t>(nx));
  *tirages = tirages_de(hote.creer_doubles(sortie_tirages, 6, static_cast<std::size_t>(n)));
  // With three outputs the node rows have no slot, so they are neither created nor computed.
  if (nlhs != sorties_avec_noeuds) return;
  double* abscisses = hote.creer_doubles(sortie_abscisses, 1, static_cast<std::size_t>(nx));
  double* ordonnees = hote.creer_doubles(sortie_ordonnees, 1, static_cast<std::size_t>(ny));
  ecrire_lignes_noeuds(0, 0, nx, ny, dx, abscisses, ordonnees);
}

}  // namespace cascade::simuler_cascade
