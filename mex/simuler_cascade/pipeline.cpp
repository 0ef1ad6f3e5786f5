// The body of one simulation, run once every input has been checked.
#include <cmath>
#include <cstddef>

#include "alea/graine.h"
#include "champ/champ.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "simulation.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "tirages/sorties.h"
#include "zones/zones.h"

namespace cascade::simuler_cascade {

void simuler(portee_appel& portee, contexte_appel& contexte, const parametres_simulation& p,
             int nlhs, hote::hote_appel& hote, const fin_de_phase& fin_phase) {
  const auto fin = [&](phase_simulation phase) {
    // fin_phase is empty by default, and calling an empty std::function throws, hence the test.
    if (fin_phase) fin_phase(phase);
  };
  formes_simulation formes;
  preparer_formes(p, formes);
  tables_zones& tables = formes.tables;

  generateur& alea = contexte.alea;
  semer_generateur(alea, contexte.graine, p.graine, hote.horloge_secondes());
  liste_positions positions;
  tirer_positions(portee, alea, p.N, 0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, positions, p.nx,
                  p.ny);
  const int32_t n = static_cast<int32_t>(positions.size());
  fin(phase_simulation::positions);
  // Outside the shaper patterns the count is 0, and both calcul_Qr and construire_liste_zones
  // receive it beside or instead of n.
  const int32_t n_shapers = est_shaper(p.motif) ? n : 0;

  // The kept count is known: the outputs and the zone list must still fit.
  besoin_memoire besoin = besoin_sorties(nlhs, n, p.nx, p.ny);
  besoin.ajouter(longueur_liste_zones(tables), sizeof(double));
  // valider_entrees had to check memory without knowing n, so the test is made again here, before
  // the first output is created.
  if (!memoire_suffisante(besoin)) refuser(message_memoire);

  tirage* tirages = nullptr;
  double* Qr = nullptr;
  allocation_sorties(hote, nlhs, &tirages, n, &Qr, p.nx, p.ny, p.dx);
  fin(phase_simulation::sorties);
  // The same generator goes on from where the positions left it, so exchanging the two steps would
  // change the result of a given seed. The multipliers go straight into the output array, which
  // must therefore exist already.
  tirer_multiplieurs(portee, alea, positions.data(), n, tirages, p.loi, p.motif, p.angle, p.code_noyau, 0, 0);
  fin(phase_simulation::multiplieurs);
  calcul_Qr(portee, p.dx, p.nx, p.ny, Qr, tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers, positions.data(), n, tirages);
  fin(phase_simulation::champ);

  double* liste = nullptr;
  construire_liste_zones(tables, n_shapers, hote, sortie_zones, &liste);
  // calcul_Qr was the last reader of the positions; swapping with an empty temporary gives up
  // their storage now instead of at return.
  liste_positions().swap(positions);
  fin(phase_simulation::liste_zones);

  // Normalisation by the expected value r_min^L, node by node in storage order.
  const double q = std::pow(p.r_min, p.L);
  // Both factors are widened before the product: 50000 × 50000 nodes make 2.5e9, beyond int32_t.
  normaliser_champ(portee, Qr, static_cast<std::size_t>(p.nx) * static_cast<std::size_t>(p.ny), q);
  fin(phase_simulation::normalisation);
}

}  // namespace cascade::simuler_cascade
