// The law fitted from the coarse field when parametres_loi is []: the toolbox's trace
// moments and fit, over the coarse scales, in units of the largest pulse r_max.
#include <algorithm>
#include <cstddef>

#include "analyse/ajustement.h"
#include "analyse/estimateurs.h"
#include "analyse/theorie.h"
#include "desagregation/desagregation.h"
#include "tirages/loi.h"

namespace cascade {

namespace {
constexpr const char* message_echelles =
    "Trop peu d'echelles grossieres pour ajuster la loi : il faut au moins deux cotes de "
    "boites de 1 a r_max/(4*D) cellules dans C !";
}

const char* ajuster_depuis_grossier(portee_appel& portee, demande_desagregation& d) {
  const grille_desagregation& g = d.grille;
  parametres_simulation& p = d.simulation;
  demande_analyse analyse;
  analyse.ordres = {0.25, 0.5, 0.75, 1.25, 1.5};
  analyse.dx = g.D / g.r_max;
  analyse.distributions = false;
  analyse.cotes = cotes_par_defaut(g.ny, g.nx);
  // Sides from one coarse cell to a quarter of the largest pulse.
  std::size_t gardes = 0;
  for (int32_t c : analyse.cotes) {
    const bool garder = static_cast<double>(c) * analyse.dx <= 0.25;
    analyse.garder.push_back(garder);
    gardes += garder ? 1 : 0;
  }
  if (gardes < 2) return message_echelles;
  const pile_champs champs{d.C, g.ny, g.nx, g.n_temps};
  const resultat_moments m = analyser_moments(portee, champs, analyse);

  demande_ajustement a;
  a.type_loi = p.loi.type_loi;
  static_cast<donnees_forme&>(a.forme) = p.forme;
  a.forme.motif = p.motif;
  a.forme.angle = p.angle;
  a.ordres = analyse.ordres;
  a.K = m.K.K;
  a.erreur_K = m.K.erreur_K;
  if (g.n_temps >= 3) a.K_repliques = m.K.K_sans;
  a.r_min = analyse.dx;
  const double aire = static_cast<double>(g.nx) * analyse.dx * static_cast<double>(g.ny) * analyse.dx;
  a.n_echantillons = std::max(1.0, static_cast<double>(g.n_temps) * aire);
  const resultat_ajustement r = ajuster_loi(a);
  if (r.refus != nullptr) return r.refus;
  p.loi.a = r.parametres[0];
  p.loi.b = r.parametres[1];
  p.loi.densite = r.parametres[2];
  if (const char* refus = refus_parametres_loi(p.loi)) return refus;
  p.avertir_convergence = normalisation(p.loi).K < -1.0;
  return preparer_simulation_fine(g, p);
}

}  // namespace cascade
