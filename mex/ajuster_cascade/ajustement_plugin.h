#pragma once
// ajuster_cascade: the law and density whose theory's K(q) is closest to the K(q)
// estimated from an observed field or stack of fields.
#include <cstddef>
#include <vector>

#include "analyse/ajustement.h"
#include "analyse/bootstrap.h"
#include "analyse/estimateurs.h"
#include "hote/interface.h"

namespace cascade::ajuster_cascade {

// The outputs, in their order; nlhs of them are created (at least the first).
enum class sortie_ajustement {
  parametres, erreurs, residu, ordres, K_estime, K_ajuste, erreur_K, qD_qs, H, nombre
};

inline constexpr const char* identifiant_ajustement = "cascade:ajustement";
// The degeneracies, each its own identifier: an error beyond its value, two parameters
// not told apart, a fitted law simuler_cascade would refuse.
inline constexpr const char* identifiant_indetermine = "cascade:ajustement_indetermine";
inline constexpr const char* identifiant_correles = "cascade:ajustement_correles";
inline constexpr const char* identifiant_non_simulable = "cascade:ajustement_non_simulable";

// What a checked call gives the work.
struct demande_calibration {
  const double* valeurs = nullptr;
  std::size_t ny = 0, nx = 0, n_realisations = 0;
  examen_pile examen;       // the realisations fitted (those with a positive value), the scale
  demande_analyse analyse;  // orders, box sides and the fit range, dx
  demande_ajustement ajustement;
  // The errors: the parametric bootstrap's with n_repliques replicates (0: the
  // jackknife's, or (J'WJ)^-1 for one or two fields), its shape inputs and seed.
  demande_bootstrap bootstrap;
  // H: held at 0 (the field is the flux, the default), held at a value, or free (the
  // Haar fluctuations' xi(1)); with H not 0 the flux is |the field differentiated by H|.
  double H = 0.0, erreur_H = 0.0;
  bool H_libre = false;
  std::vector<double> flux;  // the flux of every realisation, when H is not 0
};

// The replicates of the default bootstrap, whatever the stack's size: the jackknife
// understates the errors of small stacks and, at every size, leaves the trace moments'
// bias in the parameters, which the bootstrap's median takes off.
inline constexpr int32_t repliques_par_defaut = 40;
// The bootstrap's first seed when CASCADE_GRAINE is unset.
inline constexpr uint32_t graine_bootstrap_par_defaut = 5489u;
inline constexpr const char* identifiant_bootstrap = "cascade:ajustement_bootstrap";

// The default orders of the fit.
std::vector<double> ordres_ajustement_par_defaut();

// Checks the call: counts, H (before the field, which it lets take any sign), the field,
// dx, type_loi, motif, angle and shape data, then the optional orders, held parameters,
// r_min, fit range, mu_libre and errors, [] giving each default. nullptr when the call is sound, else the message that refuses it.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_calibration& d);

// With H free or held away from 0: H estimated (free), the flux made and examined, and
// d.valeurs and d.examen then the flux's. Refuses the call when H cannot be estimated
// in ]-1, 1[ or the flux has no positive value.
void preparer_flux(portee_appel& portee, demande_calibration& d);

// Estimates K(q) with its errors and the correlations between orders, then fits the law.
resultat_ajustement calibrer(portee_appel& portee, demande_calibration& d);

// The bootstrap's errors in place of the fit's; the warning when it cannot be made.
void appliquer_bootstrap(portee_appel& portee, demande_calibration& d, resultat_ajustement& r,
                         hote::hote_appel& hote);

// Raises the warnings of the fit through the host: a poor fit, a parameter on its
// bound and a singular normal matrix under cascade:ajustement, the degeneracies under
// their own identifiers.
void avertir(const resultat_ajustement& r, const demande_ajustement& d, hote::hote_appel& hote);

// Creates the nlhs outputs (at least one) through the host and writes them.
void ecrire_sorties(const resultat_ajustement& r, const demande_calibration& d, int nlhs, hote::hote_appel& hote);

}  // namespace cascade::ajuster_cascade
