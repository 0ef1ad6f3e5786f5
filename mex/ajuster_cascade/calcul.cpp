// The estimate and the fit of one call, its warnings and its outputs.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ajustement_plugin.h"
#include "analyse/fluctuations.h"
#include "hote/frontiere.h"
#include "lois/lois.h"

namespace cascade::ajuster_cascade {

// Turns a checked call into a fitted law, its warnings and its outputs. The functions share one
// demande_calibration and run in a fixed order: preparer_flux may replace the field by its flux,
// calibrer estimates K(q) from whatever d.valeurs then addresses and fits the law, and
// appliquer_bootstrap rewrites errors and parameters in the result. Only then do avertir and
// ecrire_sorties read that result, so warnings and outputs quote the same final values. A refusal
// raised in preparer_flux comes before any output exists.
void preparer_flux(portee_appel& portee, demande_calibration& d) {
  // With H held at 0 the field is itself the flux, and valider_entrees has already examined it.
  if (!d.H_libre && d.H == 0.0) return;
  if (d.H_libre) {
    // xi(1) of the Haar fluctuations over the fit's sides.
    demande_analyse haar = d.analyse;
    // Set on a copy, so the fit keeps its own orders; the single order 1 is why xi[0] is read
    // below.
    haar.ordres = {1.0};
    const pile_champs champ{d.valeurs, d.ny, d.nx, d.n_realisations, nullptr, 0};
    const estimation_xi xi = analyser_fluctuations(portee, champ, haar, type_fluctuation::haar);
    d.H = xi.xi[0];
    d.erreur_H = xi.erreur_xi[0];
    // Written as a negation so that a NaN estimate is refused too.
    if (!(d.H > -1.0 && d.H < 1.0)) refuser(message_H_non_estimable);
  }
  // d.flux owns the storage that d.valeurs addresses from here on, so it must not be resized
  // before the work ends. A second call would differentiate the flux again.
  d.flux = flux_du_champ(portee, d.valeurs, d.ny, d.nx, d.n_realisations, d.H, d.analyse.dx);
  d.valeurs = d.flux.data();
  // Validation listed every realisation of a signed field without looking at its values; only now
  // can those whose flux has no positive value be dropped.
  d.examen = examiner_pile(d.valeurs, d.ny, d.nx, d.n_realisations);
  if (d.examen.retenues.empty()) refuser(message_aucune_valeur_positive);
  // The count set at validation covered every realisation: with 10 fields, 2 of them dropped here,
  // the bootstrap must imitate 8.
  d.bootstrap.n_champs = d.examen.retenues.size();
}

resultat_ajustement calibrer(portee_appel& portee, demande_calibration& d) {
  // n_realisations is the number of retained fields, while the list beside it gives their places
  // in the full stack.
  const pile_champs champs{d.valeurs, d.ny, d.nx, d.examen.retenues.size(), d.examen.retenues.data(),
                           d.examen.exposant};
  demande_analyse analyse = d.analyse;
  analyse.distributions = false;
  const resultat_moments m = analyser_moments(portee, champs, analyse);
  demande_ajustement& a = d.ajustement;
  a.ordres = analyse.ordres;
  a.K = m.K.K;
  a.erreur_K = m.K.erreur_K;
  // K of the ensemble less each realisation in turn, for the jackknife, with three or more.
  const std::size_t M = champs.n_realisations;
  a.K_repliques.clear();
  if (M >= 3) a.K_repliques = m.K.K_sans;
  // The squares of side 1 (the largest pulse) the data covers.
  const double aire = (static_cast<double>(d.nx) - 1.0) * analyse.dx * (static_cast<double>(d.ny) - 1.0) * analyse.dx;
  // With nx = ny = 257 and dx = 1/64 the area is 4 × 4 = 16, so 10 fields count as 160 samples. A
  // domain of side 0.5 with one field gives 0.25, raised to 1.
  a.n_echantillons = std::max(1.0, static_cast<double>(M) * aire);
  a.x_max = (static_cast<double>(d.nx) - 1.0) * analyse.dx;
  a.y_max = (static_cast<double>(d.ny) - 1.0) * analyse.dx;
  return ajuster_loi(a);
}

void appliquer_bootstrap(portee_appel& portee, demande_calibration& d, resultat_ajustement& r,
                         hote::hote_appel& hote) {
  if (d.bootstrap.n_repliques == 0) return;
  const resultat_bootstrap b = bootstrap_parametrique(portee, d.bootstrap, d.analyse, d.ajustement, r.parametres);
  char texte[256];
  // A bootstrap that fails does not fail the call: r keeps the fitted parameters and errors, and
  // the user is warned.
  if (b.refus != nullptr) {
    std::snprintf(texte, sizeof texte,
                  "Le bootstrap parametrique est impossible (%s) : les erreurs sont celles du jackknife !",
                  b.refus);
    hote.avertir(identifiant_bootstrap, texte);
    return;
  }
  // Missing replicates only warn; the errors below still come from those that succeeded.
  if (b.reussies < d.bootstrap.n_repliques) {
    std::snprintf(texte, sizeof texte,
                  "Le bootstrap parametrique n'a pu ajuster que %d repliques sur %d !", b.reussies,
                  d.bootstrap.n_repliques);
    hote.avertir(identifiant_bootstrap, texte);
  }
  // The fit tested against the replicates: their bias and K's covariance across orders.
  tester_contre_bootstrap(d.ajustement, b.K, r);
  // Free parameters off their bounds take the bootstrap's errors (held and tied ones
  // keep 0, those on a bound NaN, unidentified ones Inf), and the bias the replicates
  // show taken off (2·fitted - their median) when every corrected value lies strictly
  // within its bounds; otherwise (a skewed, degenerate spread) the fitted values stay.
  const bornes_parametres bornes = bornes_loi(d.ajustement.type_loi);
  // Starts from the fitted values, so a parameter skipped by the loop keeps its own.
  std::array<double, 3> corriges = r.parametres;
  bool dans_les_bornes = true;
  for (int k = 0; k < 3; ++k)
    if (r.erreurs[k] != 0.0 && std::isfinite(r.erreurs[k]) && std::isfinite(b.erreurs[k])) {
      r.erreurs[k] = b.erreurs[k];
      // A fitted 0.30 with a replicate median of 0.33 shows a bias of +0.03 and becomes 0.27. A
      // NaN median fails the bounds test below, which cancels the correction.
      corriges[k] = 2.0 * r.parametres[k] - b.medianes[k];
      dans_les_bornes = dans_les_bornes && corriges[k] > bornes.bas[k] && corriges[k] < bornes.haut[k];
    }
  // All or nothing: one corrected value on or past a bound leaves every parameter as fitted,
  // though the new errors stay.
  if (dans_les_bornes) {
    r.parametres = corriges;
    // The first parameter is tied to the second here, so the loop did not move it; it has to
    // follow the corrected one, 0.4 giving -0.2.
    if (d.ajustement.type_loi == type_de_loi::log_normale && std::isnan(d.ajustement.fixes[0]) && !d.ajustement.mu_libre)
      r.parametres[0] = -r.parametres[1] / 2.0;
  }
  // Comes last because it compares errors with values, and both may just have changed.
  marquer_erreurs_excessives(d.ajustement, r);
}

void avertir(const resultat_ajustement& r, const demande_ajustement& d, hote::hote_appel& hote) {
  const type_de_loi type_loi = d.type_loi;
  char texte[256];
  if (r.mediocre) {
    std::snprintf(texte, sizeof texte,
                  "L'ajustement est mediocre : residu %g au-dela de son quantile 0.99 (%g) !",
                  r.residu, r.seuil_residu);
    hote.avertir(identifiant_ajustement, texte);
  }
  // The names follow the order of parametres, erreurs and the flags, so one index k serves them
  // all.
  const char* const* noms = description_de_loi(type_loi)->noms_parametres;
  for (int k = 0; k < 3; ++k)
    if (r.sur_borne[k]) {
      std::snprintf(texte, sizeof texte,
                    "Le parametre %s est sur sa borne : son erreur n'est pas estimee !", noms[k]);
      hote.avertir(identifiant_ajustement, texte);
    }
  if (r.non_identifiable)
    hote.avertir(identifiant_ajustement,
                 "Les parametres libres ne sont pas identifiables separement sur ces ordres : erreurs infinies !");
  for (int k = 0; k < 3; ++k)
    if (r.erreur_excessive[k]) {
      std::snprintf(texte, sizeof texte,
                    "Le parametre %s (%g) a une erreur (%g) plus grande que sa valeur : "
                    "ces donnees ne le determinent pas !",
                    noms[k], r.parametres[k], r.erreurs[k]);
      hote.avertir(identifiant_indetermine, texte);
    }
  // The sign does not matter, -0.9999 being as degenerate as 0.9999, and a NaN correlation raises
  // nothing.
  if (std::fabs(r.correlation) > seuil_correlation) {
    std::snprintf(texte, sizeof texte,
                  "Les parametres %s et %s ne se distinguent pas sur ces ordres (correlation %.6f) : "
                  "seule une combinaison des deux est determinee !",
                  noms[r.paire_correlee[0]], noms[r.paire_correlee[1]], r.correlation);
    hote.avertir(identifiant_correles, texte);
  }
  // This refusal has its own text because the user needs the two densities to compare; any other
  // is passed on as worded.
  if (r.refus_simulation == message_trop_de_candidats) {
    std::snprintf(texte, sizeof texte,
                  "La densite ajustee (%g) depasse ce que simuler_cascade accepte sur ce domaine a "
                  "r_min = %g (%g au plus) !",
                  r.parametres[2], d.r_min, r.densite_simulable);
    hote.avertir(identifiant_non_simulable, texte);
  } else if (r.refus_simulation != nullptr) {
    std::snprintf(texte, sizeof texte, "simuler_cascade refuserait la loi ajustee : %s", r.refus_simulation);
    hote.avertir(identifiant_non_simulable, texte);
  }
}

namespace {

// Output s: a row holding v.
void ligne(hote::hote_appel& hote, int s, const std::vector<double>& v) {
  double* sortie = hote.creer_doubles(s, 1, v.size());
  std::copy(v.begin(), v.end(), sortie);
}

}  // namespace

void ecrire_sorties(const resultat_ajustement& r, const demande_calibration& d, int nlhs, hote::hote_appel& hote) {
  // A call with nlhs = 0 still makes output 0, the parameters; nlhs = 3 makes outputs 0 to 2. The
  // index is cast to the enumeration, whose order is therefore the order of the outputs.
  for (int s = 0; s < std::max(nlhs, 1); ++s) {
    switch (static_cast<sortie_ajustement>(s)) {
      case sortie_ajustement::parametres:
        // The braces build the row from an iterator range, hence three values, unlike the list of
        // two values given for qD_qs.
        ligne(hote, s, {r.parametres.begin(), r.parametres.end()});
        break;
      case sortie_ajustement::erreurs: ligne(hote, s, {r.erreurs.begin(), r.erreurs.end()}); break;
      case sortie_ajustement::residu:
        ligne(hote, s, {r.residu, r.seuil_residu, static_cast<double>(r.ddl)});
        break;
      case sortie_ajustement::ordres: ligne(hote, s, r.ordres); break;
      case sortie_ajustement::K_estime: ligne(hote, s, r.K_estime); break;
      case sortie_ajustement::K_ajuste: ligne(hote, s, r.K_ajuste); break;
      case sortie_ajustement::erreur_K: ligne(hote, s, r.erreur_K); break;
      case sortie_ajustement::qD_qs: ligne(hote, s, {r.qD, r.qs}); break;
      // H comes from the request, not the fit; erreur_H stays 0 unless preparer_flux estimated H.
      case sortie_ajustement::H: ligne(hote, s, {d.H, d.erreur_H}); break;
      // Never reached, since valider_entrees refuses more outputs than nombre; it completes the
      // switch.
      case sortie_ajustement::nombre: break;
    }
  }
}

}  // namespace cascade::ajuster_cascade
