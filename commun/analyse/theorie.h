#pragma once
// The exact statistics of the field a simulation makes, from its law, its motif and its
// scales: the moments of the multipliers, the footprint of a pulse, the moment scaling
// function K(q) of the field as the simulation normalises it, its exact moments at a
// finite r_min, the orders of divergence and of sampling, the codimension function and
// the normalisation of a zoom. Callable from the plug-in, from C++ and through it from
// Python.
#include <cstdint>
#include <vector>

#include "champ/formes.h"
#include "tirages/forme_motif.h"
#include "tirages/loi.h"

namespace cascade {

// The pulse shape as the simulation reads it (the motif unit's record): motif, angle flag
// and shape data, a spline's outline closed.
using motif_theorie = forme_motif;

// The disc of a shaper of many samples as a quadrature in its profile's values p:
// the integral of g(p) over the disc is the sum of poids·g(p).
struct regle_profil {
  std::vector<double> p, poids;
};

// Whether the profile of f (motif 8) has so many samples that its disc is integrated
// through regle_profil; and that rule: the disc's nodes (Gauss-Legendre panels of order
// 3 on each segment's pieces within one bin, exact there) gathered into bins of their
// values, each bin the two-node rule with the same first four moments. The integral of
// any smooth g(p) is then near-linear in the samples to prepare and independent of them
// to evaluate.
bool profil_condense(const motif_theorie& f);
regle_profil regle_de_profil(const motif_theorie& f);

// One law and one pulse shape: what a zone, or a simulation, is made of.
struct modele_cascade {
  loi l;
  motif_theorie forme;
  regle_profil regle;  // the long profile's rule, once preparer_modele has computed it
  double aire = -1.0;  // the footprint's area once preparer_modele has computed it
  double J1 = 0.0;     // and J(1), when prepare
  bool prepare = false;
};

// Computes the footprint's area, a long profile's rule and J(1) once, for the many
// evaluations that follow.
void preparer_modele(modele_cascade& m);

// E[W^s] of the law, +inf when the moment diverges (law 2 with s·Temp <= -1, law 3 with
// W0 = 0 and s < 0, law 4 with s < 0 below alpha = 2), and its derivative in s: the law's
// record (lois/lois.h) gives both.
double moment_loi(const loi& l, double s);
double derivee_moment_loi(const loi& l, double s);

// The law a shaper's pulses act with: a multiplier 0 becomes 1e-12 before its logarithm,
// so law 3 with W0 = 0 acts as W0 = 1e-12; other laws as they are.
loi loi_des_shapers(const loi& l);

// The profile value of a shaper motif at the distance rho from the centre, in units of
// the pulse size (0 <= rho < 0.5), as its kernel computes it.
double profil_shaper(const motif_theorie& f, double rho);

// Area of the set of nodes a pulse of size 1 covers (for the turned motifs, its mean over
// the pulse's angle): 1 for the fixed square, the turned square's (r/sqrt 2)², pi/4 for the
// disc and the shapers' disc, the ellipse's and the outline's area within the pulse's
// square support. Exact for squares, discs and ellipses inside the support, else by
// quadrature along columns (the crossings of each column computed exactly; an outline
// whose crossings would pass a budget of a few per column plus 256 per point takes
// fewer columns, so the cost stays near-linear in its points).
double aire_empreinte(const motif_theorie& f);

// The area within the support of the outline f turned clockwise by theta, from exactly
// colonnes columns with no budget: the plain quadrature, a reference for long outlines.
double aire_contour_colonnes(const motif_theorie& f, double theta, int colonnes);

// Whether the outline f takes the long-outline quadrature: at one angle, when its
// crossings at the plain columns pass 32 per column plus 256 per point; turned, when
// they pass that budget (shared among 90 angles) at one of its angles.
bool contour_long(const motif_theorie& f);

// The long-outline quadrature and its standard error. The midpoint rule over C columns
// of spacing h, C set by a budget of 48 crossings per point (at least 64 columns); a
// turned outline integrated once in its own frame, each point weighted by the fraction of
// turns that keep it in the support, which averages exactly over the angle (columns
// across [-sqrt(1/2), sqrt(1/2)]). Each column's error is the integral over its cell of
// the covered length's change from the cell's middle; for a self-crossing outline that
// length moves by many small independent steps (crossings exchanging ranks, vertices),
// so its changes add like a random walk's, whose midpoint error over a cell has variance
// h²·E[(L(x + h) - L(x))²]/12. The standard error is therefore
// h·sqrt(sum of (L_(k+1) - L_k)²/12) over successive columns: exact in that model for a
// length with jumps, an overestimate for a smooth one (where the error is O(h²)).
struct aire_estimee {
  double aire = 0.0, ecart_type = 0.0;
  int colonnes = 0;
};
aire_estimee aire_contour_longue(const motif_theorie& f);

// J(q) = integral over the footprint of a pulse of size 1 of (E[W^(q·p)] - 1), p the
// profile (1 for a multiplicative motif), and its derivative in q.
double integrale_empreinte(const modele_cascade& m, double q);
double derivee_integrale_empreinte(const modele_cascade& m, double q);

// Mean number of pulses per unit of ln(1/r) covering a point: 4·densite·area/pi (densite
// for the disc and the shapers).
double lambda_couverture(const modele_cascade& m);

// K(q) of the field as simulated, E[Qr^q] ∝ r_min^(-K(q)): (4·densite/pi)·J(q) + q·L.
double K_champ(const modele_cascade& m, double q);
// K of the field divided by its mean, Kn(q) = K(q) - q·K(1), and its derivative, the
// singularity gamma(q) of order q.
double K_normalise(const modele_cascade& m, double q);
double gamma_ordre(const modele_cascade& m, double q);
// The codimension c(gamma(q)) = q·gamma(q) - Kn(q): the Legendre transform of Kn at the
// singularity of order q.
double codimension_ordre(const modele_cascade& m, double q);

// The probability that one candidate's pulse covers a given node, times J(q)/area:
// (E[r²]/((x_max + 1)(y_max + 1)))·J(q), E[r²] = 2·ln(1/r_min)/(1/r_min² - 1).
// Exact E[Qr^q] at any node of a simulation over [0, x_max] × [0, y_max] with its N
// candidates: (1 + E[r²]·J(q)/A)^N / r_min^(q·L).
double moment_exact(const modele_cascade& m, double r_min, double x_max, double y_max, double q);

// The order q_D > 1 where Kn(q_D) = 2·(q_D - 1): moments of box averages of order q_D and
// beyond diverge. 1 when Kn'(1) >= 2, +inf when there is no such order.
double q_divergence(const modele_cascade& m);

// The order q_s > 0 where the codimension reaches 2 + D_s, D_s = ln(n)/ln(1/r_min), n the
// number of independent squares of side 1 the ensemble covers: orders beyond q_s are not
// estimated by that ensemble. +inf when the codimension never reaches it.
double q_echantillonnage(const modele_cascade& m, double r_min, double n_echantillons);

// The factor by which to divide a zoom's field down to r_min (which the zoom does not
// normalise) to bring its mean to 1: r_min^(L - K(1)), the mean of the plain product.
double facteur_zoom(const modele_cascade& m, double r_min);

// The scaling of a non-conservative field phi, the flux Qr fractionally integrated by H
// (its spectrum times |k|^-H): its fluctuations at scale l have E[|dphi_l|^q] ∝ l^xi(q),
// xi(q) = q·H - Kn(q), and its spectrum E(k) ∝ k^-beta, beta = 1 + 2H - Kn(2). Haar
// fluctuations scale so for -1 < H < 1; increments only for 0 < H < 1 (below, they are
// dominated by the smallest scales and stop scaling): NaN outside.
struct exposants_fluctuations {
  std::vector<double> xi_increments, xi_haar;  // one value per order
  double beta = 0.0;
};
double exposant_fluctuations(const modele_cascade& m, double q, double H);
exposants_fluctuations calculer_exposants(const modele_cascade& m, const std::vector<double>& q,
                                          double H);

// Everything of one model at the orders q, in the plug-in's output order.
struct theorie {
  std::vector<double> K, moments, gamma, c;  // one value per order
  double lambda = 0.0;
  double qD = 0.0, qs = 0.0;
  double alpha = 0.0, C1 = 0.0;  // alpha = 2 for law 1, alpha for law 4, NaN otherwise; C1 = Kn'(1)
  double L = 0.0, K_convergence = 0.0;
  double facteur_zoom = 0.0;
};

// With moments exact for a simulation over [0, x_max] × [0, y_max] when fini, else the
// limit r_min^(-K(q)) of their scaling.
struct domaine_theorie {
  bool fini = false;
  double x_max = 0.0, y_max = 0.0;
};
theorie calculer_theorie(const modele_cascade& m, double r_min, const std::vector<double>& q,
                         double n_echantillons, const domaine_theorie& domaine);

}  // namespace cascade
