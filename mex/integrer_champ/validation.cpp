// Checks of an integration call: argument counts, then each input in order.
#include <cmath>

#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "integration_plugin.h"

namespace cascade::integrer_champ {

namespace {

constexpr int entrees_max = 4;

// Only 0 x 0 counts as []; a 0 x 3 input goes on to the scalar check instead of taking the
// default.
bool est_vide(const hote::vue_entree& a) { return a.lignes == 0 && a.colonnes == 0; }

const char* lire_champ(const hote::vue_entree& champ, demande_champ& d) {
  if (!est_reel_double(champ)) return "Le champ doit etre un tableau reel de doubles !";
  if (champ.n_dimensions > 3) return "Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !";
  d.ny = champ.dimensions[0];
  d.nx = champ.dimensions[1];
  d.n_realisations = champ.n_dimensions == 3 ? champ.dimensions[2] : 1;
  // The last test catches a stack ny x nx x 0, which has nodes in its plane but no realisation.
  if (d.ny < 2 || d.nx < 2 || d.n_realisations < 1) return "Le champ doit avoir au moins 2 x 2 noeuds !";
  d.valeurs = champ.reels();
  // Covers every realisation, since the transform would spread a single NaN or infinity over its
  // whole field.
  if (!valeurs_finies(d.valeurs, d.ny * d.nx * d.n_realisations))
    return "Les valeurs du champ doivent etre finies !";
  return nullptr;
}

}  // namespace

// Stops at the first refusal, leaving d partly filled, so d is usable only after nullptr.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_champ& d) {
  if (nrhs < 2 || nrhs > entrees_max || nlhs > 1) return "Mauvais nombre d'arguments !";
  if (const char* refus = lire_champ(prhs[0], d)) return refus;
  const hote::vue_entree& H = prhs[1];
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!scalaire_double(H) || !(premiere_valeur(H) > -1.0 && premiere_valeur(H) < 1.0))
    return "H doit etre dans ]-1, 1[ !";
  d.integration.H = premiere_valeur(H);
  // The count is tested first because prhs[2] exists only when nrhs exceeds 2.
  if (nrhs > 2 && !est_vide(prhs[2])) {
    const hote::vue_entree& dx = prhs[2];
    if (!scalaire_double(dx) || !(premiere_valeur(dx) > 0.0) || !std::isfinite(premiere_valeur(dx)))
      return "dx doit etre un scalaire strictement positif et fini !";
    d.integration.dx = premiere_valeur(dx);
  }
  if (nrhs > 3 && !est_vide(prhs[3])) {
    const hote::vue_entree& p = prhs[3];
    if (!scalaire_double(p) || !(premiere_valeur(p) == 0.0 || premiere_valeur(p) == 1.0))
      return "periodique doit valoir 0 ou 1 !";
    d.integration.periodique = premiere_valeur(p) == 1.0;
  }
  // The transform of one realisation (16 bytes a value) and the result before it is
  // copied out.
  besoin_memoire besoin;
  // One transform is counted because realisations are integrated in turn, while the result holds
  // them all: 100 x 200 x 5 needs 800000 bytes. The size depends on periodique, so this follows
  // its check.
  besoin.ajouter(taille_transformee(d.ny, d.nx, d.integration.periodique), 16)
      .ajouter(d.ny * d.nx, d.n_realisations, 8);
  if (!memoire_suffisante(besoin)) return message_memoire;
  return nullptr;
}

}  // namespace cascade::integrer_champ
