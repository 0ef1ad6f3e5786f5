#pragma once
// Scaling estimators of a positive field or of a stack of realisations: trace moments
// and K(q), double trace moments K(q, eta) with the universal parameters alpha and C1,
// and the distribution of the log of the box averages at each box side.
//
// Boxes are disjoint squares of s x s nodes tiled from node (0, 0); the rows and columns
// left over are not used. A box holding a NaN is left out. The box sums are divided by
// the mean of the box sums of their side and realisation (the field averaged over the
// boxes and divided by its mean). The sums of a side come from those of the largest
// smaller side that divides it (each power of two from the previous one), else from the
// field. The power q of a ratio x is exp(q log x) (x for q = 1, 1 for q = 0). Every sum
// runs in a fixed order (box columns in increasing order, rows within them), the same
// on the threaded and plain paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analyse/statistiques.h"

#include "parallele/parallele.h"

namespace cascade {

// Realisations of ny x nx nodes stored one after another, each column-major. When
// retenues is given, the stack is the n_realisations realisations at those places
// (the others left out). Every value is read times 2^-exposant, which changes no ratio
// and keeps the box sums and the spectrum of fields of extreme magnitude within the
// doubles (0: the values as they are).
struct pile_champs {
  const double* valeurs;
  std::size_t ny;
  std::size_t nx;
  std::size_t n_realisations;
  const std::size_t* retenues = nullptr;
  int exposant = 0;
  const double* realisation(std::size_t r) const { return valeurs + (retenues ? retenues[r] : r) * ny * nx; }
};

// Realisation r as the estimators read it: its values times 2^-exposant, copied into
// copie when that factor is not 1, else the stack's own values.
const double* lire_realisation(const pile_champs& champs, std::size_t r, std::vector<double>& copie);

// What a stack holds before it is analysed: the realisations with a positive value
// (the others, zero or NaN at every node, have nothing to estimate: all-zero ones
// would make every pooled moment NaN), and the exponent that brings the largest value
// into [1/2, 1) when it lies beyond 2^±64, else 0.
struct examen_pile {
  std::vector<std::size_t> retenues;
  int exposant = 0;
};
examen_pile examiner_pile(const double* valeurs, std::size_t ny, std::size_t nx, std::size_t n_realisations);

// The refusal of a field or stack without any positive value.
inline constexpr const char* message_aucune_valeur_positive =
    "Le champ n'a aucune valeur positive (nul ou NaN partout) : rien n'est estimable !";
// The identifier of the warning that realisations without a positive value were left
// out of a stack, and its text for laissees of total realisations.
inline constexpr const char* identifiant_realisations_laissees = "cascade:realisations_nulles";
std::string message_realisations_laissees(std::size_t laissees, std::size_t total);

// The histogram grid of the log of the box ratios: n_classes classes over [bas, haut].
struct grille_log {
  double bas;
  double haut;
  int32_t n_classes;
};

// Trace moments of one realisation for the sides cotes (nodes) and the orders ordres:
// moments[q + n_ordres * c] = the mean over the boxes of side cotes[c] of (box / mean)^q;
// n_boites[c] the boxes used. When grille is given, comptes[k + n_classes * c] counts
// the boxes whose log ratio falls in class k (values beyond the grid in its end
// classes; boxes of ratio 0 are not counted).
struct moments_realisation {
  std::vector<double> moments;
  std::vector<double> n_boites;
  std::vector<double> comptes;
};
moments_realisation moments_de_trace(portee_appel& portee, const double* champ, std::size_t ny,
                                     std::size_t nx,
                                     const std::vector<int32_t>& cotes,
                                     const std::vector<double>& ordres, const grille_log* grille);

// The range of log(box / mean) over the positive boxes of side cote in every realisation
// (bas > haut when no box is positive).
grille_log etendue_log(portee_appel& portee, const pile_champs& champs, int32_t cote,
                       int32_t n_classes);

// K(q) of each order: the slope of log M(q, l) against log(1/l) over the sides kept.
struct estimation_K {
  std::vector<double> K;
  std::vector<double> erreur_K;
  std::vector<double> moments;  // n_ordres x n_cotes, the moments over every realisation
  std::vector<std::vector<double>> pentes;  // per order, each realisation's own slope
  // Per realisation left out, K of the moments of the others (empty for one field).
  std::vector<std::vector<double>> K_sans;
  // Each realisation's moments (n_ordres x n_cotes) and boxes used (one per side).
  std::vector<std::vector<double>> moments_realisations, boites_realisations;
};

// What an analysis asks for. Sides in nodes; garder[c] says whether side c is in the
// fit range.
struct demande_analyse {
  std::vector<double> ordres;
  std::vector<int32_t> cotes;
  std::vector<bool> garder;
  double dx = 1.0;
  std::vector<double> eta;
  double q_dtm = 1.5;
  int32_t n_classes = 50;
  bool distributions = true;  // whether the distributions of the log box ratios are wanted
};

// Universal multifractal parameters from the double trace moments.
struct estimation_dtm {
  std::vector<double> K_eta;  // K(q_dtm, eta) for each eta
  double alpha, erreur_alpha, C1, erreur_C1;
};

struct distributions_log {
  std::vector<double> bornes;    // n_classes + 1 class edges of log(box / mean)
  std::vector<double> densites;  // n_classes x n_cotes probability densities
};

struct resultat_moments {
  estimation_K K;
  std::vector<double> echelles;  // the sides in length units, cotes * dx
  distributions_log distributions;
};

// Trace moments, K(q) and (when asked) the distributions of every realisation. The error of K is the
// regression's for one realisation, else the jackknife's over the realisations: K refitted
// from the moments pooled without each one in turn, their sums taken from the sums of
// the realisations before and after it (time linear in the realisations).
resultat_moments analyser_moments(portee_appel& portee, const pile_champs& champs,
                                  const demande_analyse& demande);

// K(q, eta) for every eta (the field raised to eta, then trace moments of order q_dtm),
// alpha and C1 from log K(q, eta) = alpha log eta + log(C1 (q^alpha - q) / (alpha - 1)).
// NaN when a K(q, eta) is not positive.
estimation_dtm analyser_double_trace(portee_appel& portee, const pile_champs& champs,
                                     const demande_analyse& demande);

// The C1 of a line fitted to (log eta, log K(q, eta)); q log q stands for
// (q^alpha - q) / (alpha - 1) at alpha = 1.
double C1_de_droite(double alpha, double ordonnee, double q);

// K(q) of each order from a moment table (n_ordres x n_cotes), fitted over the sides
// kept as analyser_moments fits them.
std::vector<double> K_des_moments(const std::vector<double>& moments, const demande_analyse& d);

// The moments of every realisation but the one excluded, pooled as analyser_moments
// pools them (each side's moments weighted by its boxes), the sums without it taken as
// somme_sans takes them.
std::vector<double> moments_sans(const estimation_K& e, std::size_t exclue);

// K of the moments without each realisation in turn (K_sans), in time linear in the
// realisations: the same bytes as K_des_moments(moments_sans(e, r), d) for each r.
std::vector<std::vector<double>> K_sans_chacune(const estimation_K& e, const demande_analyse& d);

// The sides 1, 2, 4, ... up to min(ny, nx).
std::vector<int32_t> cotes_par_defaut(std::size_t ny, std::size_t nx);

// The default fit range of the box sides, in length units, ends included: from
// 4·max(dx, r_min) (below it the smallest pulses and the grid blur the scaling) to 1/16
// of the outer scale (beyond it too few boxes remain): the largest pulse (1) for the fit
// of a law, the field's smaller side min(ny, nx)·dx for the estimators.
struct plage_longueurs {
  double l_min, l_max;
};
plage_longueurs plage_par_defaut(double dx, double r_min, double echelle_externe);

}  // namespace cascade
