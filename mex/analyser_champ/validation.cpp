// Checks of an analysis call: argument counts, then each input in order.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "analyse.h"
#include "hote/entrees.h"
#include "analyse/entrees_analyse.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"

namespace cascade::analyser_champ {

namespace {

constexpr double ordres_usuels[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
// 10^(-1 : 0.25 : 0): beyond eta = 1 the order q_dtm·eta nears the sampling and
// divergence orders, and a compound cascade's K(q, eta) leaves the power of eta.
constexpr double eta_usuels[] = {0.1, 0.17782794100389229, 0.31622776601683794,
                                 0.56234132519034907, 1.0};

}  // namespace

std::vector<double> ordres_par_defaut() { return {std::begin(ordres_usuels), std::end(ordres_usuels)}; }
std::vector<double> eta_par_defaut() { return {std::begin(eta_usuels), std::end(eta_usuels)}; }

namespace {

constexpr int entrees_max = 10;

// Only 0 x 0 counts as empty; a 1 x 0 array given as a list goes on to est_vecteur, where its
// smaller side of 0 makes it fail.
bool est_vide(const hote::vue_entree& a) { return a.lignes == 0 && a.colonnes == 0; }

bool est_vecteur(const hote::vue_entree& a) {
  return est_reel_double(a) && std::min(a.lignes, a.colonnes) == 1;
}

// H: [] or 0 for the field as the flux, NaN for the H of the Haar fluctuations, else held.
const char* lire_H_flux(const hote::vue_entree& a, demande_champ& d) {
  bool estime = false;
  if (const char* refus = lire_H_du_flux(a, d.H, estime)) return refus;
  d.flux = estime ? mode_flux::H_estime : d.H != 0.0 ? mode_flux::H_tenu : mode_flux::champ;
  return nullptr;
}

const char* lire_champ_analyse(const hote::vue_entree& champ, int axe, demande_champ& d) {
  champ_lu c;
  if (const char* refus = lire_champ(champ, c, axe, d.flux != mode_flux::champ)) return refus;
  d.copie = std::move(c.copie);
  d.ordre_douteux = c.ordre_douteux;
  d.valeurs = d.copie.empty() ? c.valeurs : d.copie.data();
  d.ny = c.ny;
  d.nx = c.nx;
  d.n_realisations = c.n_realisations;
  if (d.flux != mode_flux::champ) {
    // A signed field: every realisation is differentiated, its flux examined then.
    for (std::size_t r = 0; r < d.n_realisations; ++r) d.examen.retenues.push_back(r);
    return nullptr;
  }
  d.examen = examiner_pile(d.valeurs, d.ny, d.nx, d.n_realisations);
  if (d.examen.retenues.empty()) return message_aucune_valeur_positive;
  return nullptr;
}

const char* lire_ordres(const hote::vue_entree& a, std::vector<double>& ordres) {
  if (est_vide(a)) {
    ordres = ordres_par_defaut();
    return nullptr;
  }
  if (!est_vecteur(a) || !valeurs_finies(a.reels(), a.n_elements()))
    return "Les ordres q doivent etre un vecteur de reels finis !";
  ordres.assign(a.reels(), a.reels() + a.n_elements());
  return nullptr;
}

const char* lire_cotes(const hote::vue_entree& a, demande_champ& d) {
  std::vector<int32_t>& cotes = d.analyse.cotes;
  if (est_vide(a)) {
    cotes = cotes_par_defaut(d.ny, d.nx);
    return nullptr;
  }
  constexpr const char* refus =
      "Les cotes des boites doivent etre des entiers de 1 a min(ny, nx), au moins deux differents !";
  if (!est_vecteur(a)) return refus;
  const double* v = a.reels();
  const double plus_grand = static_cast<double>(std::min(d.ny, d.nx));
  for (std::size_t k = 0; k < a.n_elements(); ++k) {
    // The negation refuses NaN as well, 2.5 fails the trunc test, and the bounds are checked
    // before the cast to int32_t.
    if (!(v[k] >= 1.0 && v[k] <= plus_grand && v[k] == std::trunc(v[k]))) return refus;
    cotes.push_back(static_cast<int32_t>(v[k]));
  }
  // Repeats are allowed as long as two sides differ: [4 4 8] passes, while [4 4] and a lone [4] do
  // not, since a slope needs two scales.
  if (std::all_of(cotes.begin(), cotes.end(), [&](int32_t c) { return c == cotes[0]; })) return refus;
  return nullptr;
}

// Which sides lie in [l_min, l_max]; the number of different lengths among them.
std::size_t garder_cotes(demande_champ& d) {
  std::vector<double> gardes;
  d.analyse.garder.clear();
  for (int32_t c : d.analyse.cotes) {
    const double l = c * d.analyse.dx;
    const bool garder = l >= d.l_min && l <= d.l_max;
    d.analyse.garder.push_back(garder);
    if (garder && std::find(gardes.begin(), gardes.end(), l) == gardes.end()) gardes.push_back(l);
  }
  return gardes.size();
}

// The fit range: given, or the fit's rule from 4·dx to 1/16 of the field's smaller
// side, every side when that range holds fewer than two of them (a small field).
const char* lire_plage(const hote::vue_entree& a, demande_champ& d) {
  if (est_vide(a)) {
    const double dx = d.analyse.dx;
    const plage_longueurs defaut = plage_par_defaut(dx, dx, static_cast<double>(std::min(d.ny, d.nx)) * dx);
    d.l_min = defaut.l_min;
    d.l_max = defaut.l_max;
    if (garder_cotes(d) >= 2) return nullptr;
    d.l_min = 0.0;
    d.l_max = INFINITY;
  } else {
    constexpr const char* refus = "La plage d'ajustement doit etre [l_min l_max] avec 0 < l_min < l_max !";
    if (!est_reel_double(a) || !est_vecteur_de(a, 2)) return refus;
    d.l_min = a.reels()[0];
    d.l_max = a.reels()[1];
    if (!(d.l_min > 0.0 && d.l_min < d.l_max && !std::isnan(d.l_max))) return refus;
  }
  if (garder_cotes(d) < 2) return "La plage d'ajustement doit contenir au moins deux cotes de boites !";
  return nullptr;
}

// The spectrum's range [k_min k_max] in wavenumbers, by default 1/l_max to 1/l_min of
// the fit range.
const char* lire_plage_spectre(const hote::vue_entree& a, demande_champ& d) {
  d.k_min = 1.0 / d.l_max;
  d.k_max = 1.0 / d.l_min;
  if (est_vide(a)) return nullptr;
  constexpr const char* refus =
      "La plage du spectre doit etre [k_min k_max] avec 0 <= k_min < k_max !";
  if (!est_reel_double(a) || !est_vecteur_de(a, 2)) return refus;
  d.k_min = a.reels()[0];
  d.k_max = a.reels()[1];
  if (!(d.k_min >= 0.0 && d.k_min < d.k_max && !std::isnan(d.k_max))) return refus;
  return nullptr;
}

const char* lire_eta(const hote::vue_entree& a, std::vector<double>& eta) {
  if (est_vide(a)) {
    eta = eta_par_defaut();
    return nullptr;
  }
  if (!est_vecteur(a)) return "Les valeurs de eta doivent etre des reels strictement positifs et finis !";
  for (std::size_t k = 0; k < a.n_elements(); ++k) {
    const double v = a.reels()[k];
    if (!(v > 0.0 && std::isfinite(v)))
      return "Les valeurs de eta doivent etre des reels strictement positifs et finis !";
    eta.push_back(v);
  }
  return nullptr;
}

const char* lire_q_dtm(const hote::vue_entree& a, double& q) {
  q = 1.5;
  if (est_vide(a)) return nullptr;
  // Type and shape are tested before the value is read. In the double trace moment method K(q,
  // eta) = K(q·eta) - q·K(eta), which is 0 for every eta at q = 1 and leaves no scaling to
  // measure.
  if (!est_reel_double(a) || !est_scalaire(a) || !(premiere_valeur(a) > 0.0) ||
      !std::isfinite(premiere_valeur(a)) || premiere_valeur(a) == 1.0)
    return "q_dtm doit etre un scalaire reel strictement positif, fini et different de 1 !";
  q = premiere_valeur(a);
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_champ& d) {
  if (nrhs < 2 || nrhs > entrees_max || nlhs > static_cast<int>(sortie_analyse::nombre))
    return "Mauvais nombre d'arguments !";
  // An absent optional input reads as [], its default.
  static const hote::vue_entree absente;
  auto entree = [&](int k) -> const hote::vue_entree& { return k < nrhs ? prhs[k] : absente; };
  int axe = 3;
  if (const char* refus = lire_axe_pile(entree(8), axe)) return refus;
  if (const char* refus = lire_H_flux(entree(9), d)) return refus;
  if (const char* refus = lire_champ_analyse(prhs[0], axe, d)) return refus;
  const hote::vue_entree& dx = prhs[1];
  if (!est_reel_double(dx) || !est_scalaire(dx) || !(premiere_valeur(dx) > 0.0) ||
      !std::isfinite(premiere_valeur(dx)))
    return "dx doit etre un scalaire strictement positif et fini !";
  d.analyse.dx = premiere_valeur(dx);
  if (const char* refus = lire_ordres(entree(2), d.analyse.ordres)) return refus;
  if (const char* refus = lire_cotes(entree(3), d)) return refus;
  if (const char* refus = lire_plage(entree(4), d)) return refus;
  if (const char* refus = lire_eta(entree(5), d.analyse.eta)) return refus;
  if (const char* refus = lire_q_dtm(entree(6), d.analyse.q_dtm)) return refus;
  if (const char* refus = lire_plage_spectre(entree(7), d)) return refus;
  // Working memory of one realisation: a raised copy, the box sums and the transform,
  // and its scaled copy for a field of extreme magnitude.
  const std::size_t copies = 4 + (d.examen.exposant != 0 ? 1 : 0);
  besoin_memoire besoin;
  besoin.ajouter(d.ny * d.nx, copies * sizeof(double));
  // The flux of every realisation, and the differentiation's working array.
  if (d.flux != mode_flux::champ)
    besoin.ajouter(d.ny * d.nx, (d.n_realisations + 2) * sizeof(double));
  if (!memoire_suffisante(besoin)) return message_memoire;
  return nullptr;
}

}  // namespace cascade::analyser_champ
