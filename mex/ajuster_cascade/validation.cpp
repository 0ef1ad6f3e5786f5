// Checks of a calibration call: argument counts, then each input in order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ajustement_plugin.h"
#include "hote/entrees.h"
#include "analyse/entrees_analyse.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "lois/lois.h"
#include "tirages/motifs.h"

namespace cascade::ajuster_cascade {

// Turns the raw inputs of a call into a filled demande_calibration, or returns the message that
// refuses it. Each reader handles one input, puts the default in place when it is empty, and
// returns nullptr on success, so valider_entrees stops at the first refusal. The order of the
// readers matters: H decides which field values are allowed, the law's type must be known before
// its held parameters, and dx and r_min before the fit range. The bootstrap's inputs and the
// memory check come last, once the sizes and retained realisations are known.
std::vector<double> ordres_ajustement_par_defaut() { return {0.25, 0.5, 0.75, 1.25, 1.5}; }

namespace {

constexpr int entrees_min = 6, entrees_max = 13;

// An absent optional input reads as [], its default.
bool absent(const hote::vue_entree& a) { return a.lignes == 0 && a.colonnes == 0; }

// Only a 0 × 0 input takes the default orders; a 1 × 0 one is refused, its smaller dimension being
// 0.
const char* lire_ordres(const hote::vue_entree& a, std::vector<double>& ordres) {
  if (absent(a)) {
    ordres = ordres_ajustement_par_defaut();
    return nullptr;
  }
  // A smaller dimension of 1 admits a row, a column or a single order.
  if (!(est_reel_double(a) && std::min(a.lignes, a.colonnes) == 1 &&
        valeurs_finies(a.reels(), a.n_elements())))
    return "Les ordres q doivent etre un vecteur de reels finis !";
  ordres.assign(a.reels(), a.reels() + a.n_elements());
  return nullptr;
}

// The held parameters: NaN free, a value held, checked as the simulation checks a law
// (the free ones standing in at accepted values).
const char* lire_fixes(const hote::vue_entree& a, demande_ajustement& d) {
  // Filled first, so an absent input leaves all three parameters free.
  d.fixes.fill(std::numeric_limits<double>::quiet_NaN());
  if (!absent(a)) {
    if (!(est_reel_double(a) && est_vecteur_de(a, 3)))
      return "Les parametres fixes doivent etre un vecteur de trois valeurs (NaN pour un parametre libre) !";
    std::copy(a.reels(), a.reels() + 3, d.fixes.begin());
  }
  // For [NaN 0.4 NaN] the law checked has a_verifie, 0.4 and a density of 1, so a refusal can only
  // come from the 0.4 the user gave.
  const description_loi& dl = *description_de_loi(d.type_loi);
  loi l;
  l.type_loi = d.type_loi;
  l.a = std::isnan(d.fixes[0]) ? dl.a_verifie : d.fixes[0];
  l.b = std::isnan(d.fixes[1]) ? 0.0 : d.fixes[1];
  l.densite = std::isnan(d.fixes[2]) ? 1.0 : d.fixes[2];
  if (const char* m = refus_parametres_loi(l)) return m;
  if (const char* m = refus_parametres_non_finis(l)) return m;
  if (!std::isfinite(l.densite)) return "La densite doit etre finie !";
  // A NaN second parameter counts as free only if the law reads it: for a law that does not, [0.1
  // NaN 5] leaves nothing to fit and is refused.
  const bool libre = std::isnan(d.fixes[0]) || (dl.b_lu && std::isnan(d.fixes[1])) || std::isnan(d.fixes[2]);
  if (!libre) return "Il faut au moins un parametre libre !";
  return nullptr;
}

// The default r_min is dx, and it goes through the same upper limit as a given value: dx = 2 with
// no r_min is refused here.
const char* lire_r_min(const hote::vue_entree& a, double dx, double& r_min) {
  if (absent(a)) {
    r_min = dx;
  } else {
    if (const char* m = lire_positif(a, "r_min doit etre un scalaire strictement positif !", r_min))
      return m;
  }
  if (!(r_min < 1.0)) return "r_min doit etre strictement inferieur a 1 !";
  return nullptr;
}

// The fit range: given, or from 4·max(dx, r_min) to 1/16 of the largest pulse.
const char* lire_plage(const hote::vue_entree& a, demande_calibration& d) {
  // Reads dx and r_min, so both must have been stored before this call.
  const double dx = d.analyse.dx;
  // With dx = 0.002 and r_min = 0.005 the default range runs from 4 × 0.005 = 0.02 to 1/16 =
  // 0.0625.
  const plage_longueurs defaut = plage_par_defaut(dx, d.ajustement.r_min, 1.0);
  double l_min = defaut.l_min, l_max = defaut.l_max;
  if (!absent(a)) {
    constexpr const char* refus = "La plage d'ajustement doit etre [l_min l_max] avec 0 < l_min < l_max !";
    if (!est_reel_double(a) || !est_vecteur_de(a, 2)) return refus;
    l_min = a.reels()[0];
    l_max = a.reels()[1];
    // An infinite l_max passes and leaves the range open above; a NaN at either end is refused.
    if (!(l_min > 0.0 && l_min < l_max && !std::isnan(l_max))) return refus;
  }
  // garder gets one flag per side, in the order of cotes; the two lists must keep the same length.
  d.analyse.cotes = cotes_par_defaut(d.ny, d.nx);
  int gardes = 0;
  for (int32_t c : d.analyse.cotes) {
    // Sides are counted in cells and the range in length units: at dx = 0.01 a side of 8 is 0.08,
    // kept by [0.05 0.1], while a side of 4 is 0.04 and is not.
    const double l = c * dx;
    const bool garder = l >= l_min && l <= l_max;
    d.analyse.garder.push_back(garder);
    gardes += garder ? 1 : 0;
  }
  // A slope across scales needs at least two of them.
  if (gardes < 2) return "La plage d'ajustement doit contenir au moins deux cotes de boites !";
  return nullptr;
}

const char* lire_mu_libre(const hote::vue_entree& a, bool& mu_libre) {
  mu_libre = false;
  if (absent(a)) return nullptr;
  // Only a double scalar equal to 0 or 1 passes.
  if (!(scalaire_double(a) && (premiere_valeur(a) == 0.0 || premiere_valeur(a) == 1.0)))
    return "mu_libre doit etre egal a 0 ou 1 !";
  mu_libre = premiere_valeur(a) == 1.0;
  return nullptr;
}

// The errors' method: [] the default (the bootstrap), 0 the jackknife (or (J'WJ)^-1),
// n >= 2 the bootstrap with n replicates.
const char* lire_erreurs(const hote::vue_entree& a, demande_calibration& d) {
  d.bootstrap.n_repliques = repliques_par_defaut;
  // Records that the count was not asked for, which n_repliques alone cannot tell from an explicit
  // 40.
  d.bootstrap.par_defaut = absent(a);
  if (absent(a)) return nullptr;
  // Anything but a double scalar becomes -1, which fails the test below, so one message covers
  // every bad input. 1 and 2.5 are refused as well, and so is NaN.
  const double v = scalaire_double(a) ? premiere_valeur(a) : -1.0;
  if (!(v == 0.0 || (v >= 2.0 && v <= 10000.0 && v == std::trunc(v))))
    return "erreurs doit etre 0 (jackknife) ou un nombre entier de repliques du bootstrap, de 2 a 10000 !";
  d.bootstrap.n_repliques = static_cast<int32_t>(v);
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_calibration& d) {
  // Comes first because the six required inputs are then read straight from prhs without a bounds
  // check.
  if (nrhs < entrees_min || nrhs > entrees_max) return "Il faut six a treize arguments en entree !";
  if (nlhs > static_cast<int>(sortie_ajustement::nombre)) return "Il faut au plus neuf arguments en sortie !";
  static const hote::vue_entree absente;
  // Inputs past nrhs read as the empty view, so the optional readers need not know how many
  // arguments came.
  auto entree = [&](int k) -> const hote::vue_entree& { return k < nrhs ? prhs[k] : absente; };
  if (const char* refus = lire_H_du_flux(entree(12), d.H, d.H_libre)) return refus;
  const bool differencie = d.H_libre || d.H != 0.0;
  champ_lu c;
  if (const char* refus = lire_champ(prhs[0], c, 3, differencie)) return refus;
  d.valeurs = c.valeurs;
  d.ny = c.ny;
  d.nx = c.nx;
  d.n_realisations = c.n_realisations;
  if (differencie) {
    // A signed field: every realisation is differentiated, its flux examined then.
    for (std::size_t r = 0; r < d.n_realisations; ++r) d.examen.retenues.push_back(r);
  } else {
    // Without differentiation the field is the flux, so a stack with no positive value can be
    // refused at once.
    d.examen = examiner_pile(d.valeurs, d.ny, d.nx, d.n_realisations);
    if (d.examen.retenues.empty()) return message_aucune_valeur_positive;
  }
  const hote::vue_entree& dx = prhs[1];
  if (!(scalaire_double(dx) && premiere_valeur(dx) > 0.0 && std::isfinite(premiere_valeur(dx))))
    return "dx doit etre un scalaire strictement positif et fini !";
  d.analyse.dx = premiere_valeur(dx);
  demande_ajustement& a = d.ajustement;
  // Stored before lire_fixes runs, which looks up the law's description by this type.
  if (const char* m = lire_mode(prhs[2], premiere_loi, derniere_loi, "type_loi doit etre un scalaire !",
                                message_loi_inconnue, a.type_loi))
    return m;
  motif_theorie& f = a.forme;
  if (const char* m = lire_motif_et_angle(prhs[3], prhs[4], f.motif, f.angle)) return m;
  if (const char* m = lire_donnees_forme(prhs[5], f.motif, f)) return m;
  if (const char* m = lire_ordres(entree(6), d.analyse.ordres)) return m;
  if (const char* m = lire_fixes(entree(7), a)) return m;
  if (const char* m = lire_r_min(entree(8), d.analyse.dx, a.r_min)) return m;
  if (const char* m = lire_plage(entree(9), d)) return m;
  if (const char* m = lire_mu_libre(entree(10), a.mu_libre)) return m;
  if (const char* m = lire_erreurs(entree(11), d)) return m;
  // The bootstrap gets the pattern inputs as the user gave them, beside the decoded form the fit
  // uses.
  d.bootstrap.motif = prhs[3];
  d.bootstrap.angle = prhs[4];
  d.bootstrap.forme = prhs[5];
  d.bootstrap.avec_forme = !absent(prhs[5]);
  d.bootstrap.ny = d.ny;
  d.bootstrap.nx = d.nx;
  // Provisional when the field is differentiated: preparer_flux sets it again once the flux is
  // examined.
  d.bootstrap.n_champs = d.examen.retenues.size();
  // Working memory of one realisation: the box sums, and its scaled copy for a field
  // of extreme magnitude.
  const std::size_t copies = 2 + (d.examen.exposant != 0 ? 1 : 0);
  // For 10 differentiated fields of 1024 × 1024, one double per node takes 8 MiB: 2 copies of
  // working memory and 13 for the flux make 120 MiB.
  besoin_memoire besoin;
  besoin.ajouter(d.ny * d.nx, copies * sizeof(double));
  // The flux of every realisation, its scaled copy and the differentiation's work.
  if (differencie) besoin.ajouter(d.ny * d.nx, (d.n_realisations + 3) * sizeof(double));
  // Checked before the work starts, so a call too large for the memory ends with a message rather
  // than midway through the computation.
  if (!memoire_suffisante(besoin)) return message_memoire;
  return nullptr;
}

}  // namespace cascade::ajuster_cascade
