#pragma once
// The law fitted to estimated scaling exponents: the parameters of a law and its
// density that bring the theory's K(q) closest to the K(q) estimated from a field's trace
// moments, in (generalised) least squares, with their standard errors and the quality of the
// fit.
//
// What is fitted. The trace moments divide every box by the mean of the boxes, so they
// see the field divided by its mean: its K(q) is Kn(q) = K(q) - q·K(1), K_normalise of
// the theory, and K(1) = 0. The term q·L of the normalisation and the linear term of an
// unnormalised motif are invisible to them; Kn is what is fitted. For a multiplicative
// motif of area A and lambda = 4·densite·A/pi, Kn(q) = lambda·(E[W^q] - 1 - q·(E[W] - 1)):
//   law 1, mu tied (mu = -sigma2/2): lambda·(exp(sigma2·(q² - q)/2) - 1);
//   law 1, mu free: lambda·(exp(q·mu + q²·sigma2/2) - 1 - q·(exp(mu + sigma2/2) - 1));
//   law 2: lambda·((Temp + 1)^q/(q·Temp + 1) - 1);
//   law 3: lambda·(W0^q - 1 - q·(W0 - 1)).
// Kn is proportional to densite, and the law's parameter sets its shape in q: both are
// identifiable, but when the multipliers are close to 1 (small sigma2, Temp, 1 - W0)
// Kn is close to lambda·Var(W)·(q² - q)/2 and only that product is well determined: the
// two errors then grow large together, with a strong negative correlation, which the
// errors returned show (they are not hidden). mu freed enters only at second order
// (the first-order term of Kn is sigma2·(q² - q)/2 whatever mu), so its error is large
// unless the multipliers are strongly intermittent. When the normal matrix is singular
// (an order set that cannot tell the free parameters apart), the free parameters' errors
// are infinite and non_identifiable is set.
//
// Orders. Orders 0 and 1 (where Kn is 0 whatever the law) and orders without a finite
// estimate and positive error are left out; of the others, those below min(qD, qs) of the
// fitted law are kept, qs for the ensemble's size n_echantillons at the observation's
// r_min, and the fit is made again on them until the set no longer changes (at most five
// rounds). Negative orders are kept as given.
//
// Optimiser. A grid over the law's parameter (densite solved for in closed form at each
// node, as Kn is linear in it) gives the start; Levenberg-Marquardt with central
// differences, each step projected on the bounds (analyse/moindres_carres.h), then
// converges. Deterministic.
//
// Errors. With the K of the ensemble less each realisation in turn (K_repliques, M >= 3
// of them), the jackknife: each replicate fitted on the same orders with the same
// weights from the fit's parameters, the covariance (M - 1)/M · sum of the products of
// the replicates' departures from their mean. It follows the fit's non-linearity and
// the orders' correlations as the realisations show them. Without replicates (one
// field), (J'WJ)^-1, W = diag(1/erreur_K²), the orders taken as independent. Neither is
// scaled by the reduced chi-square: a misfit is reported, not absorbed into the errors.
// A parameter ending on its bound is held there for the covariance and its error is NaN.
//
// Degeneracy. After the errors, the fit says when the data do not determine it: a
// positive parameter whose error exceeds its value, two free parameters whose
// correlation in (J'WJ)^-1 exceeds seuil_correlation, and the fitted law refused by the
// simulation's own checks over the observed domain (x_max, y_max) at r_min.
//
// Quality. The parameters are those of the fit weighed by 1/erreur_K². With K_repliques
// (M >= 3) and moindres_carres_generalises, the fit is tested by generalised least squares
// on the same orders: the residuals whitened by the Cholesky factor of the jackknife
// covariance of K across them (shrunk toward its diagonal when the replicates are too
// few or it is near-singular, blanchir in ajustement.cpp), minimised from the fit's
// parameters; residu = that minimum/(n - p), poor (mediocre) beyond the 0.99 quantile of
// Hotelling's T²/(n - p) for a covariance of M - 1 degrees of freedom. The generalised
// minimum is not what is returned: its parameters lean on the differences between
// orders, where the trace moments' bias lies, and fell within two errors of the truth
// on 81 % of the recovery table against 90 % and more for the weighed fit. Otherwise
// residu = sum of ((K_est - K_fit)/erreur_K)²/(n - p) against chi²_(n-p)/(n-p)
// (Wilson-Hilferty, the orders taken as independent).
// With a parametric bootstrap of the fit (analyse/bootstrap.h, ajuster_cascade's
// default), tester_contre_bootstrap replaces this test by one against the replicates.
#include <array>
#include <cstdint>
#include <vector>

#include "analyse/theorie.h"

namespace cascade {

// Bounds of the parameters [a, b, densite] of each law, from its record (lois/lois.h).
struct bornes_parametres {
  std::array<double, 3> bas, haut;
};
bornes_parametres bornes_loi(type_de_loi type_loi);

struct demande_ajustement {
  type_de_loi type_loi = type_de_loi::log_normale;
  motif_theorie forme;
  std::vector<double> ordres, K, erreur_K;
  // K at the same orders of the ensemble less one realisation, one vector per
  // realisation left out; empty for one field.
  std::vector<std::vector<double>> K_repliques;
  // [a, b, densite] held at these values; NaN marks a free parameter. For law 1, a NaN
  // mu is tied to the normalisation (mu = -sigma2/2) unless mu_libre; laws 2 and 3
  // ignore b (returned as 0). Law 4 fits [alpha C densite].
  std::array<double, 3> fixes;
  bool mu_libre = false;
  double r_min = 0.0;           // the observation's smallest scale, for qs
  double n_echantillons = 1.0;  // squares of side 1 covered by the data, for qs
  // The observation's domain [0, x_max] x [0, y_max]: the fitted law is checked as
  // simuler_cascade would check a simulation of it there at r_min (0: no domain, no check).
  double x_max = 0.0, y_max = 0.0;
  // With K_repliques (three or more), test the fit by generalised least squares, the
  // inverse of K's jackknife covariance across the orders, instead of 1/erreur_K².
  bool moindres_carres_generalises = true;
  demande_ajustement();
};

struct resultat_ajustement {
  std::array<double, 3> parametres{};  // [a, b, densite], as simuler_cascade takes them
  std::array<double, 3> erreurs{};     // 0 for a held or tied parameter
  double residu = 0.0;                 // chi² per degree of freedom (NaN with none)
  double seuil_residu = 0.0;           // its 0.99 quantile
  int32_t ddl = 0;
  std::vector<double> ordres, K_estime, erreur_K, K_ajuste;
  double qD = 0.0, qs = 0.0;
  bool mediocre = false;
  std::array<bool, 3> sur_borne{};
  bool non_identifiable = false;
  // Degeneracy. erreur_excessive[k]: a free parameter bounded below by 0 or more whose
  // error exceeds its value (the data do not determine it). correlation: the largest
  // correlation in magnitude between two free parameters' estimates, paire_correlee
  // their indices into [a, b, densite], from (J'WJ)^-1 (the model's geometry at the orders,
  // whatever estimate the errors take); beyond seuil_correlation they cannot be told
  // apart. refus_simulation: simuler_cascade's refusal of the fitted law (its check of
  // the parameters, or too many pulses for the domain, whose largest density is
  // densite_simulable), nullptr when it would simulate it.
  // The shrinkage of K's covariance toward its diagonal in the generalised test (0: the
  // covariance as estimated, 1: its diagonal), NaN when the orders are weighed apart.
  double retrait_covariance = 0.0;
  std::array<bool, 3> erreur_excessive{};
  double correlation = 0.0;
  std::array<int, 2> paire_correlee{};
  const char* refus_simulation = nullptr;
  double densite_simulable = 0.0;
  const char* refus = nullptr;  // set when too few orders remain: nothing else is
};

// Beyond this correlation in magnitude two parameters are not told apart.
inline constexpr double seuil_correlation = 0.9999;


inline constexpr const char* message_trop_peu_d_ordres =
    "Trop peu d'ordres ajustables (hors 0 et 1, sous min(q_D, q_s)) pour les parametres libres !";

// Kn(q) of the law [a, b, densite] of type type_loi with the pulse shape of m (its area
// computed once by the caller when m.aire >= 0).
double K_normalise_de(const modele_cascade& m, const std::array<double, 3>& p, double q);

resultat_ajustement ajuster_loi(const demande_ajustement& d);

// The test of the fit res of d against a parametric bootstrap of it: K_bootstrap holds,
// for each replicate (the fitted law simulated over the observed domain, a stack of as
// many fields, analysed as the observation), its K at the orders d.ordres. Over the
// orders fitted, with B replicates whose K is finite there: their mean m and sample
// covariance S (B - 1 degrees of freedom); the observation less the estimator's bias at
// the fitted law (m - Kn of the fit) is fitted again by generalised least squares,
// whitened by S·(1 + 1/B) (the mean's own noise), shrunk as the jackknife's covariance
// is when B - 1 < n + 2 or it is near-singular. residu = that minimum/(n - p), poor
// beyond the 0.99 quantile of Hotelling's T²/(n - p) for nu = B - 1. The trace moments'
// bias (below the theory at high orders for heavy-tailed multipliers, from the
// fit range's ends) and K's covariance across the orders are then those of the fitted
// law itself rather than the observation's own few realisations. Leaves res as it is
// with fewer than two such replicates or no degree of freedom.
void tester_contre_bootstrap(const demande_ajustement& d, const std::vector<std::vector<double>>& K_bootstrap,
                             resultat_ajustement& res);

// Marks in res.erreur_excessive// Marks in res.erreur_excessive the free parameters bounded below by 0 or more whose
// error exceeds their value (again after the errors are replaced, as by a bootstrap).
void marquer_erreurs_excessives(const demande_ajustement& d, resultat_ajustement& res);

// The 0.99 quantile of chi²_nu / nu (Wilson-Hilferty), NaN for nu < 1.
double quantile_chi2_reduit(int32_t nu);

// The 0.99 quantile of Hotelling's T²/ddl for ddl residuals whitened by a covariance
// estimated with nu degrees of freedom: nu/(nu - ddl + 1) · F_0.99(ddl, nu - ddl + 1);
// chi²'s when nu - ddl + 1 < 1, NaN for ddl < 1.
double quantile_hotelling_reduit(int32_t ddl, double nu);

}  // namespace cascade
