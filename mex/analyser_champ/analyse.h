#pragma once
// analyser_champ: the scaling estimators of a positive field or of a stack of fields
// (trace moments and K(q), double trace moments with alpha and C1, the power spectrum
// and its slope, the distributions of the log box averages).
#include <cstddef>
#include <vector>

#include "analyse/estimateurs.h"
#include "analyse/fluctuations.h"
#include "hote/interface.h"

namespace cascade::analyser_champ {

// The outputs, in their order; nlhs of them are created (at least the first).
enum class sortie_analyse {
  K, erreur_K, moments, echelles, K_eta, alpha_C1, nombres_onde, spectre, beta,
  densites, bornes, moments_haar, xi_haar, moments_increments, xi_increments, H, nombre
};

// How the flux is had from the field: the field itself (the default), or the field
// fractionally differentiated by a given H or by the H estimated from its Haar
// fluctuations, in absolute value.
enum class mode_flux { champ, H_tenu, H_estime };

// What a checked call gives the work.
struct demande_champ {
  const double* valeurs = nullptr;
  std::size_t ny = 0, nx = 0, n_realisations = 0;
  std::vector<double> copie;  // a stack given as M x ny x nx, in the ny x nx x M order
  bool ordre_douteux = false;  // a 3-D array whose first dimension is the smallest
  examen_pile examen;  // the realisations analysed (those with a positive value), the scale
  demande_analyse analyse;
  double l_min = 0.0, l_max = 0.0;  // the fit range in length units, ends included
  double k_min = 0.0, k_max = 0.0;  // the spectrum's fit range in wavenumbers, ends included
  mode_flux flux = mode_flux::champ;
  double H = 0.0;  // the order held (mode_flux::H_tenu)
};

// The default orders and eta values, and the default q of the double trace moments.
std::vector<double> ordres_par_defaut();
std::vector<double> eta_par_defaut();

// Checks the call: counts, the stack's axis, the field (2-D or 3-D, real double, at
// least 2 x 2 nodes, every value NaN or finite and non-negative, a positive value
// somewhere), dx, then the optional orders, box sides, fit range, eta values, q of the
// double trace moments, the spectrum's range and H, [] giving each default.
// nullptr when the call is sound, else the message that refuses it.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs,
                            demande_champ& demande);

// Every estimate of the call, ready to be written.
struct analyse_complete {
  resultat_moments moments;
  estimation_dtm dtm{{}, 0.0, 0.0, 0.0, 0.0};
  std::vector<double> k, E;
  double beta = 0.0, erreur_beta = 0.0, beta_theorique = 0.0;
  estimation_xi haar, increments;
  double H = 0.0, erreur_H = 0.0;  // xi(1) of the Haar fluctuations
};

// Computes only what the nlhs outputs need: the trace moments always, the double trace
// moments from K_eta on, the spectrum from k on, K(2) for beta, the distributions for
// densites and bornes, the Haar fluctuations from moments_haar on (and for an estimated
// H), the increments from moments_increments on. The flux estimators (trace moments,
// double trace moments, distributions) read the flux, the others the field. Refuses the call (before any output) when K of an order asked
// for cannot be estimated.
analyse_complete analyser(portee_appel& portee, const demande_champ& demande, int nlhs);

inline constexpr const char* message_K_non_estimable =
    "K(q) n'est pas estimable a un des ordres demandes (moments infinis ou hors des reels representables, "
    "ou moins de deux cotes de boites utilisables) !";

// Creates the nlhs outputs (at least one) through the host and writes them.
void ecrire_sorties(const analyse_complete& a, int nlhs, hote::hote_appel& hote);

}  // namespace cascade::analyser_champ
