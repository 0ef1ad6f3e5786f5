// One field of a checked request drawn into a buffer, without the host: what the
// analysis needs to simulate a fitted law (the parametric bootstrap).
#include <cmath>
#include <cstddef>

#include "champ/champ.h"
#include "simulation/simulation.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"

namespace cascade {

void simuler_champ(portee_appel& portee, generateur& alea, const parametres_simulation& p, std::vector<double>& Qr) {
  formes_simulation formes;
  preparer_formes(p, formes);
  tables_zones& tables = formes.tables;
  liste_positions positions;
  tirer_positions(portee, alea, p.N, 0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, positions, p.nx, p.ny);
  const int32_t n = static_cast<int32_t>(positions.size());
  const int32_t n_shapers = est_shaper(p.motif) ? n : 0;
  std::vector<tirage> tirages(static_cast<std::size_t>(n));
  Qr.assign(static_cast<std::size_t>(p.nx) * static_cast<std::size_t>(p.ny), 0.0);
  tirer_multiplieurs(portee, alea, positions.data(), n, tirages.data(), p.loi, p.motif, p.angle, p.code_noyau, 0, 0);
  calcul_Qr(portee, p.dx, p.nx, p.ny, Qr.data(), tables.formes.data(), tables.ellipses.data(), tables.shapers.data(),
            n_shapers, positions.data(), n, tirages.data());
  normaliser_champ(portee, Qr.data(), Qr.size(), std::pow(p.r_min, p.L));
}

}  // namespace cascade
