#pragma once
// General statistics of the estimators: the least-squares line, the mean with its
// standard error, the jackknife's standard error and the leave-one-out sums it is
// computed from. They know nothing of fields or laws.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cascade {

// A least-squares line y = pente * x + ordonnee, with the standard errors of the slope
// and intercept and their covariance (NaN with fewer than three points).
struct droite_ajustee {
  double pente;
  double ordonnee;
  double erreur_pente;
  double erreur_ordonnee;
  double covariance;
  int32_t n_points;
};

// The line through the points (x[k], y[k]) for which garder[k] and y[k] is finite.
droite_ajustee ajuster_droite(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<bool>& garder);

// Mean and standard error of the mean of finite values (NaN below two values).
struct moyenne_erreur {
  double moyenne;
  double erreur;
};
moyenne_erreur moyenne_et_erreur(const std::vector<double>& valeurs);

// The jackknife standard error of an estimate from its M leave-one-out values:
// sqrt((M - 1)/M · sum of (value - their mean)²). NaN below two values or when one is NaN.
double erreur_jackknife(const std::vector<double>& valeurs);

// The jackknife covariance of an estimate of n values from its M leave-one-out values
// (one vector of n per replicate): (M - 1)/M · the sum over the replicates of the
// products of their departures from their mean, n x n row-major. Empty below two.
std::vector<double> covariance_jackknife(const std::vector<std::vector<double>>& repliques);

// The sample covariance of M draws of a vector of n values (one vector per draw), with
// their mean: 1/(M - 1) · the sum of the products of their departures from the mean,
// n x n row-major. Empty below two draws.
std::vector<double> covariance_echantillon(const std::vector<std::vector<double>>& tirages,
                                           std::vector<double>& moyenne);

// The p quantile (0 < p < 1) of Fisher's F distribution with d1 and d2 degrees of
// freedom (> 0), from the regularised incomplete beta function by bisection to the
// doubles' resolution.
double quantile_fisher(double p, double d1, double d2);

// log(a·b), from the product when it is a normal double, else as log a + log b (a
// product beyond the doubles, such as a length of 2·1e308, still has its log).
double log_produit(double a, double b);

// Sums of M terms of n values each with one term left out. Without term r: the terms
// before r added in order, plus the sum of those after it taken from the last one back.
// No term is subtracted, so one that outweighs the others (or is infinite) costs them
// no precision; without the last term it is the plain sum in order.
std::vector<double> somme_sans(const std::vector<std::vector<double>>& termes, std::size_t exclu);

// Every one of them, the same bytes as somme_sans, in time linear in M.
std::vector<std::vector<double>> sommes_sans_chacun(const std::vector<std::vector<double>>& termes);

}  // namespace cascade
