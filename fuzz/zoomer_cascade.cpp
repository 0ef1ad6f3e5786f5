// zoomer_cascade through our host, on small frames and pulse counts.
#include "tirages/constantes.h"
#include "harnais_plugin.h"
#include "zones/format_liste.h"

namespace {

using essai_fuzz::appel_fuzz;
using namespace cascade::format_liste;

// A bound on the new pulses of the zoom: zone by zone, (2·d/π)·c·(sides + e), each zone's
// box lying in the frame. Zone 0's box is the frame itself, so an estimate out of the
// 32-bit range there is refused before anything is drawn; a zone whose estimate is not
// finite is refused when its turn comes.
bool raisonnable(const appel_fuzz& a) {
  if (a.entrees.size() != 6) return true;
  if (!essai_fuzz::double_lisible(a, 0, 3) || !essai_fuzz::double_lisible(a, 1) || !essai_fuzz::double_lisible(a, 2) || !essai_fuzz::double_lisible(a, 3)) return true;
  const mxArray* liste = a.entrees[5].get();
  if (!essai_fuzz::double_lisible(a, 5) || liste->m != 1) return true;
  const double* mots = liste->reel.data();
  if (cascade::verifier_liste_zones(mots, liste->n) != nullptr) return true;

  const double largeur = essai_fuzz::premiere_double(a, 0, 2);
  const double hauteur = essai_fuzz::premiere_double(a, 0, 3);
  const double dx = essai_fuzz::premiere_double(a, 1);
  const double r_min = essai_fuzz::premiere_double(a, 2);
  const double r_min_prec = essai_fuzz::premiere_double(a, 3);
  // A frame that gives no valid grid is refused: let it through.
  const double colonnes = largeur / dx, lignes = hauteur / dx;
  if (!(colonnes > -1.0 && colonnes < 2147483647.0 && lignes > -1.0 && lignes < 2147483647.0))
    return true;
  if (colonnes > 64.0 || lignes > 64.0) return false;
  const double c = 1.0 / (r_min * r_min) - 1.0 / (r_min_prec * r_min_prec);

  double total = 0.0;
  const int32_t n_zones = lire<uint8_t>(mots, octet_n_zones);
  const double* bloc = mots + 1;
  for (int32_t i = 0; i < n_zones; ++i) {
    const int32_t n = lire<uint16_t>(bloc, octet_n_points);
    const double* mot_motif = bloc + 1 + 2 * n;
    const double densite = mot_motif[1 + lire<int32_t>(mot_motif, octet_n_donnees) + 3];
    const double e = i == 0 ? r_min_prec : 0.0;
    const double borne = (2.0 * densite / cascade::pi_decimal) * c * (std::fabs(largeur) + e) *
                         (std::fabs(hauteur) + e);
    if (!std::isfinite(borne)) break;
    if (i == 0 && borne >= 2147483648.0) return true;
    total += borne;
    bloc += lire<int32_t>(bloc, octet_longueur);
  }
  // Each new pulse is tested against the outlines of the list.
  return total <= 20000.0 && total * static_cast<double>(liste->n) <= 2000000.0;
}

void controle(const appel_fuzz& a, const hote_local::resultat& r) {
  // An accepted call read only finite parameters: the frame, dx, r_min and r_min_prec.
  bool finis = essai_fuzz::valeurs_finies(a, 0, 0, 4);
  for (std::size_t i : {1, 2, 3}) finis = finis && essai_fuzz::valeurs_finies(a, i, 0, 1);
  if (!finis) essai_fuzz::defaut("zoomer_cascade", "appel accepte avec un parametre non fini");
  if (a.nlhs >= 3)
    essai_fuzz::controler_simulation("zoomer_cascade", r.sorties[1].get(), r.sorties[2].get());
}

}  // namespace

HARNAIS_PLUGIN("zoomer_cascade", raisonnable, controle)
