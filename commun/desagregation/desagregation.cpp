/*
 * Turns each time of a coarse stack into a fine field: a seeded cascade is drawn on the fine grid,
 * multiplied by the optional weights, then corrected in place against C under the chosen
 * conservation mode. The grid set-up has to come first, because the draws read the spacing, node
 * counts and candidate count it stores in the simulation parameters. Times run one after another
 * and share one set of shape tables; the seed and the slices of C and F change with t.
 */
#include "desagregation/desagregation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/alea.h"
#include "champ/champ.h"
#include "parallele/memoire_travail.h"
#include "parallele/parallele.h"
#include "tirages/loi.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"

namespace cascade {

const char* preparer_simulation_fine(const grille_desagregation& g, parametres_simulation& p) {
  const double d = g.D / static_cast<double>(g.facteur);
  // Lengths become fractions of r_max: D = 1, facteur = 4 and r_max = 16 give dx = 1/64 and c = 64
  // * 64 - 1 = 4095.
  p.dx = d / g.r_max;
  p.r_min = p.dx;
  p.c = 1.0 / (p.r_min * p.r_min) - 1.0;
  p.nx = static_cast<int32_t>(g.colonnes_fines());
  p.ny = static_cast<int32_t>(g.lignes_fines());
  // Nodes are cell centres, so nx of them span nx - 1 steps: 32 nodes at 1/64 end at 31/64.
  p.x_max = static_cast<double>(p.nx - 1) * p.dx;
  p.y_max = static_cast<double>(p.ny - 1) * p.dx;
  p.L = normalisation(p.loi).L;
  const double candidats = candidats_simulation(p.loi.densite, p.c, p.x_max, p.y_max);
  // Tested before the cast, which is undefined beyond int32_t; the negated form also refuses a NaN
  // count.
  if (!(candidats < 2147483648.0))
    return "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !";
  p.N = static_cast<int32_t>(candidats);
  return nullptr;
}

uint32_t graine_du_temps(uint32_t graine, std::size_t t) {
  if (t == 0) return graine;
  // A 64-bit finaliser of (graine, t): neighbouring seeds and times give unrelated seeds.
  uint64_t z = (static_cast<uint64_t>(graine) << 32) ^ static_cast<uint64_t>(t);
  // These steps are invertible on 64 bits, so pairs with t below 2^32 stay distinct until the
  // final cut to 32 bits.
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

void champ_fin(portee_appel& portee, const demande_desagregation& d, formes_simulation& formes, std::size_t t, double* F0) {
  const grille_desagregation& g = d.grille;
  const parametres_simulation& p = d.simulation;
  {
    // The whole seeded call, drawn as the simulation draws it (the window core walks
    // the same stream for the whole grid as its window, at a higher cost): a seed
    // imposed, so the Gaussian cache starts empty.
    generateur alea;
    rand_init(alea, graine_du_temps(d.graine, t));
    alea.formes = portee.jeu();
    liste_positions positions;
    tirer_positions(portee, alea, p.N, 0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, positions, p.nx,
                    p.ny);
    const int32_t n = static_cast<int32_t>(positions.size());
    std::vector<tirage, allocateur_sans_zero<tirage>> tirages(positions.size());  // every record written
    tirer_multiplieurs(portee, alea, positions.data(), n, tirages.data(), p.loi, p.motif, p.angle, p.code_noyau,
                       0, 0);
    tables_zones& tables = formes.tables;
    calcul_Qr(portee, p.dx, p.nx, p.ny, F0, tables.formes.data(), tables.ellipses.data(), tables.shapers.data(),
              est_shaper(p.motif) ? n : 0, positions.data(), n, tirages.data());
    normaliser_champ(portee, F0, g.cellules_fines(), std::pow(p.r_min, p.L));
  }
  if (d.poids == nullptr) return;
  const std::size_t lignes = g.lignes_fines();
  // Each task owns one fine column, a contiguous run of lignes values, so no two tasks write the
  // same element.
  pour_chaque_tache(portee, static_cast<int32_t>(g.colonnes_fines()), [&](int32_t I) {
    const std::size_t debut = static_cast<std::size_t>(I) * lignes;
    for (std::size_t k = debut; k < debut + lignes; ++k) F0[k] = F0[k] * d.poids[k];
  });
}

void desagreger(portee_appel& portee, const demande_desagregation& d, double* F) {
  const grille_desagregation& g = d.grille;
  const std::size_t n_fin = g.cellules_fines();
  const std::size_t n_grossier = g.ny * g.nx;
  formes_simulation formes;
  preparer_formes(d.simulation, formes);
  for (std::size_t t = 0; t < g.n_temps; ++t) {
    double* Ft = F + t * n_fin;
    champ_fin(portee, d, formes, t, Ft);
    // Ft is both the F0 read and the F written, so champ_fin must have filled it first.
    conserver(portee, g, d.mode, d.C + t * n_grossier, d.poids, Ft);
  }
}

}  // namespace cascade
