#include "analyse/theorie.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyse/tri_croisements.h"
#include "champ/profils.h"
#include "lois/lois.h"
#include "tirages/motifs.h"

namespace cascade {
namespace {

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr double pi_exact = 3.141592653589793;

// Gauss-Legendre nodes and weights of order 8 on [0, 1].
constexpr double noeuds_gl[8] = {0.019855071751231856, 0.10166676129318664,
                                 0.2372337950418355,   0.4082826787521751,
                                 0.5917173212478249,   0.7627662049581645,
                                 0.8983332387068134,   0.9801449282487681};
constexpr double poids_gl[8] = {0.05061426814518813, 0.11119051722668724,
                                0.15685332293894363, 0.18134189168918100,
                                0.18134189168918100, 0.15685332293894363,
                                0.11119051722668724, 0.05061426814518813};

// Integral of g over [a, b] by panels of Gauss-Legendre order 8.
template <class Fonction>
double integrer(Fonction&& g, double a, double b, int panneaux) {
  double somme = 0.0;
  const double h = (b - a) / panneaux;
  for (int k = 0; k < panneaux; ++k)
    for (int i = 0; i < 8; ++i) somme += poids_gl[i] * g(a + h * (k + noeuds_gl[i]));
  return somme * h;
}

// Covered length of the column within [-0.5, 0.5] from its crossings: a point is inside
// when an odd number of crossings lies above it, so the covered intervals pair the
// crossings from the top (an odd count leaves the column covered below its lowest). The
// crossings sorted ascending.
double longueur_triee(const std::vector<double>& croisements) {
  double longueur = 0.0;
  const auto ajouter = [&](double bas, double haut) {
    bas = std::max(bas, -0.5);
    haut = std::min(haut, 0.5);
    if (haut > bas) longueur += haut - bas;
  };
  std::size_t k = croisements.size();
  for (; k >= 2; k -= 2) ajouter(croisements[k - 2], croisements[k - 1]);
  if (k == 1) ajouter(-0.5, croisements[0]);
  return longueur;
}

// The same from crossings in any order.
double longueur_couverte(std::vector<double>& croisements) {
  std::sort(croisements.begin(), croisements.end());
  return longueur_triee(croisements);
}

// Profiles of at most this many segments are integrated segment by segment; longer ones
// through a quadrature in the profile's values of two nodes per bin (regle_de_profil).
constexpr int segments_par_anneaux = 512;
constexpr int cases_profil = 4096;

// Columns of the quadrature across the support, and angles over a turn.
constexpr int colonnes_fixes = 20000;
constexpr int colonnes_tournees = 2000;
constexpr int angles_tournes = 90;

// The columns k of a quadrature of n columns across [-demi, demi] whose abscissa
// -demi + (k + 0.5)·2·demi/n lies in [debut, fin]; demi is 0.5, the support, but for
// the turned outlines' long path.
struct plage_colonnes {
  int premiere, derniere;
};
plage_colonnes colonnes_entre(double debut, double fin, int n, double demi = 0.5) {
  const double echelle = n / (2.0 * demi);
  const double a = std::ceil((debut + demi) * echelle - 0.5),
               b = std::floor((fin + demi) * echelle - 0.5);
  // A span wholly beside the support, or far beyond it, has no column: bounded before
  // any conversion to int.
  if (!(a <= n - 1.0 && b >= 0.0)) return {1, 0};
  return {static_cast<int>(std::max(a, 0.0)), static_cast<int>(std::min(b, n - 1.0))};
}

// The crossings one column takes from one edge or spline segment: the columns it spans.
struct piece_contour {
  std::size_t indice;  // the edge's first point, or the segment
  plage_colonnes colonnes;
};

// The crossings the columns may take in all: at least the support's columns times a few
// crossings each, and beyond that a fixed number per point, so that an outline whose
// edges span the support (a self-crossing scribble) costs a multiple of its points, not
// of its points times the columns. An outline past that threshold is a long one: its
// columns are set by the smaller budget of croisements_longs_par_point per point, down
// to colonnes_minimum, which keeps its cost near a simulation of the same shape.
constexpr double croisements_par_colonne = 32.0;
constexpr double croisements_par_point = 256.0;
constexpr double croisements_longs_par_point = 48.0;
constexpr int colonnes_minimum = 64;

// The outline turned clockwise by theta, as the kernels turn it, with its spline
// coefficients for the spline motif.
struct contour_tourne {
  bool spline = false;
  std::vector<double> xs, ys;
  std::vector<coeffs_segment> cx, cy;
};

contour_tourne tourner_contour(const motif_theorie& f, double theta) {
  const std::size_t n = f.x.size();
  contour_tourne c;
  c.spline = est_spline(f.motif);
  c.xs = f.x;
  c.ys = f.y;
  if (theta != 0.0) {
    const double co = std::cos(theta), si = std::sin(theta);
    for (std::size_t m = 0; m < n; ++m) {
      c.xs[m] = f.x[m] * co + f.y[m] * si;
      c.ys[m] = f.y[m] * co - f.x[m] * si;
    }
  }
  if (c.spline && n >= 2) {
    c.cx.resize(n - 1);
    c.cy.resize(n - 1);
    coeffs_spline(c.xs.data(), c.cx.data(), static_cast<int32_t>(n));
    coeffs_spline(c.ys.data(), c.cy.data(), static_cast<int32_t>(n));
  }
  return c;
}

// The pieces of the outline at n columns across [-demi, demi], and the crossings they
// give in all.
double pieces_contour(const contour_tourne& c, int colonnes, std::vector<piece_contour>& pieces,
                      double demi = 0.5) {
  pieces.clear();
  const std::vector<double>& xs = c.xs;
  const std::size_t n = xs.size();
  double croisements = 0.0;
  const auto ajouter = [&](std::size_t indice, double debut, double fin) {
    const plage_colonnes p = colonnes_entre(debut, fin, colonnes, demi);
    if (p.premiere > p.derniere) return;
    pieces.push_back({indice, p});
    croisements += p.derniere - p.premiere + 1.0;
  };
  if (c.spline) {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      double x_min = xs[j], x_max = xs[j];
      bornes(c.cx[j], xs[j], &x_min, &x_max);
      ajouter(j, x_min, x_max);
    }
  } else {
    for (std::size_t m = 0; m < n; ++m) {
      const double x0 = xs[m], x1 = xs[(m + 1) % n];
      if (x0 == x1) continue;
      ajouter(m, std::min(x0, x1), std::max(x0, x1));
    }
  }
  return croisements;
}

// Of a point (x, t) of the outline's own frame, the fraction of the turns for which the
// turned outline's point lies in the support: 1 within the radius 0.5, 0 beyond
// sqrt(1/2), between them (4/pi)·asin(1/(2·rho)) - 1. Its integral over t in [0, y]
// (y >= 0) in closed form: with u = sqrt(4·rho² - 1) and b = 2|x|, the integral of
// atan(u) in t is t·atan(u) - ln(2t + u)/2 + (b/4)·ln|(b·u + 2t)/(b·u - 2t)|.
double part_des_tours(double x, double y) {
  const double x2 = x * x;
  const double interieur = x2 < 0.25 ? std::sqrt(0.25 - x2) : 0.0;
  if (y <= interieur) return y;
  if (!(x2 < 0.5)) return interieur;
  const double haut = std::min(y, std::sqrt(0.5 - x2)), b = 2.0 * std::fabs(x);
  const auto primitive = [&](double t) {
    const double u = std::sqrt(std::max(0.0, 4.0 * x2 + 4.0 * t * t - 1.0));
    return t * std::atan(u) - 0.5 * std::log(2.0 * t + u) +
           0.25 * b * std::log(std::fabs((b * u + 2.0 * t) / (b * u - 2.0 * t)));
  };
  const double integrale = (haut - interieur) - 4.0 / pi_exact * (primitive(haut) - primitive(interieur));
  if (std::isfinite(integrale)) return interieur + integrale;
  // A column on |x| = 0.5 itself, where the closed form's terms part infinite: by panels.
  const auto part = [&](double t) {
    const double rho = std::sqrt(x2 + t * t);
    return rho <= 0.5 ? 1.0 : std::max(0.0, 4.0 / pi_exact * std::asin(0.5 / rho) - 1.0);
  };
  return interieur + integrer(part, interieur, haut, 16);
}

// What a column counts of the covered intervals its crossings bound: their length within
// the support for an outline at one angle, their part of the turns (part_des_tours) for
// the turned outline's long path.
struct mesure_colonne {
  bool tours = false;
  double operator()(double x, double bas, double haut) const {
    if (!tours) {
      bas = std::max(bas, -0.5);
      haut = std::min(haut, 0.5);
      return haut > bas ? haut - bas : 0.0;
    }
    const auto cumule = [&](double y) { return y >= 0.0 ? part_des_tours(x, y) : -part_des_tours(x, -y); };
    return cumule(haut) - cumule(bas);
  }
};

// The sum over columns across [-demi, demi] of what they count, the columns swept in
// order, each from the pieces that span it, so the cost is the points plus the crossings
// and the memory that of one column. The pieces are ordered by their first column (a
// stable counting sort: the order a stable comparison sort gives). With variation, also
// the sum of the squared steps between successive columns' counts.
double somme_colonnes(const contour_tourne& c, int colonnes, std::vector<piece_contour>& pieces,
                      double demi = 0.5, mesure_colonne mesure = {}, double* variation = nullptr) {
  const std::size_t n = c.xs.size();
  {
    std::vector<std::size_t> debuts(static_cast<std::size_t>(colonnes) + 1, 0);
    for (const piece_contour& p : pieces) ++debuts[static_cast<std::size_t>(p.colonnes.premiere) + 1];
    for (int k = 0; k < colonnes; ++k) debuts[k + 1] += debuts[k];
    std::vector<piece_contour> triees(pieces.size());
    for (const piece_contour& p : pieces) triees[debuts[p.colonnes.premiere]++] = p;
    pieces.swap(triees);
  }
  const double largeur = 2.0 * demi;
  const auto abscisse = [&](int k) { return -demi + (k + 0.5) * largeur / colonnes; };
  const std::vector<double>& xs = c.xs;
  const std::vector<double>& ys = c.ys;
  std::vector<const piece_contour*> actives;
  std::vector<double> colonne, tampon;
  std::vector<std::size_t> debuts;
  std::size_t suivante = 0;
  double somme = 0.0, precedente = 0.0, t[3];
  for (int k = 0; k < colonnes; ++k) {
    for (; suivante < pieces.size() && pieces[suivante].colonnes.premiere <= k; ++suivante)
      actives.push_back(&pieces[suivante]);
    colonne.clear();
    std::size_t gardees = 0;
    const double px = abscisse(k);
    for (const piece_contour* piece : actives) {
      if (piece->colonnes.derniere < k) continue;
      actives[gardees++] = piece;
      const std::size_t j = piece->indice;
      if (c.spline) {
        const int32_t nr = racines_dans_segment(xs[j] - px, c.cx[j], t);
        for (int32_t r = 0; r < nr; ++r)
          colonne.push_back(((c.cy[j].d * t[r] + c.cy[j].c) * t[r] + c.cy[j].b) * t[r] + ys[j]);
      } else {
        const std::size_t j1 = (j + 1) % n;
        const double x0 = xs[j], x1 = xs[j1];
        if ((x0 <= px && px < x1) || (x1 <= px && px < x0))
          colonne.push_back(ys[j] + (px - x0) * (ys[j1] - ys[j]) / (x1 - x0));
      }
    }
    actives.resize(gardees);
    trier_croisements(colonne, tampon, debuts);
    // A point is inside when an odd number of crossings lies above it, so the covered
    // intervals pair the crossings from the top (an odd count leaves the column covered
    // below its lowest).
    double valeur = 0.0;
    std::size_t m = colonne.size();
    for (; m >= 2; m -= 2) valeur += mesure(px, colonne[m - 2], colonne[m - 1]);
    if (m == 1) valeur += mesure(px, -demi, colonne[0]);
    somme += valeur;
    if (variation != nullptr && k > 0) *variation += (valeur - precedente) * (valeur - precedente);
    precedente = valeur;
  }
  return somme;
}

// Area within the support of the outline turned clockwise by theta, from colonnes columns
// across the support: the plain quadrature.
double aire_plaine(const motif_theorie& f, double theta, int colonnes) {
  const contour_tourne c = tourner_contour(f, theta);
  std::vector<piece_contour> pieces;
  pieces_contour(c, colonnes, pieces);
  return somme_colonnes(c, colonnes, pieces) / colonnes;
}

// Area within the support of the ellipse whose major axis points along alpha.
double aire_ellipse_orientee(double A, double C, double alpha, int colonnes) {
  const double a = A, b = std::sqrt(A * A - C * C);
  const double co = std::cos(alpha), si = std::sin(alpha);
  // X = u·co + v·si, Y = -u·si + v·co; X²/a² + Y²/b² <= 1 as a quadratic in v.
  const double qa = si * si / (a * a) + co * co / (b * b);
  const double qb = 2.0 * co * si * (1.0 / (a * a) - 1.0 / (b * b));
  const double qc = co * co / (a * a) + si * si / (b * b);
  double somme = 0.0;
  std::vector<double> croisements(2);
  for (int k = 0; k < colonnes; ++k) {
    const double u = -0.5 + (k + 0.5) / colonnes;
    const double disc = qb * qb * u * u - 4.0 * qa * (qc * u * u - 1.0);
    if (disc <= 0.0) continue;
    const double rd = std::sqrt(disc);
    croisements[0] = (-qb * u - rd) / (2.0 * qa);
    croisements[1] = (-qb * u + rd) / (2.0 * qa);
    somme += longueur_couverte(croisements);
  }
  return somme / colonnes;
}

double aire_ellipse(const ellipse& e, int32_t angle) {
  const double A = e.demi_grand_axe, C = std::fabs(e.distance_foyer);
  if (!(A > 0.0) || C >= A) return 0.0;  // d1 + d2 >= 2C·r > 2A·r: nothing covered
  // An ellipse within the disc of radius 0.5 lies within the support at every angle.
  if (A <= 0.5) return pi_exact * A * std::sqrt(A * A - C * C);
  if (angle == 0) return aire_ellipse_orientee(A, C, e.angle_ellipse, colonnes_fixes);
  double somme = 0.0;
  for (int k = 0; k < angles_tournes; ++k)
    somme += aire_ellipse_orientee(A, C, 2.0 * pi_exact * (k + 0.5) / angles_tournes,
                                   colonnes_tournees);
  return somme / angles_tournes;
}

// The area of a long outline: one sweep of the midpoint rule over the columns its
// budget allows, at one angle, or for a turned outline in its own frame with each point
// weighted by its part of the turns (part_des_tours), which averages exactly over the
// angle. Its standard error from the steps between successive columns (see
// aire_contour_longue in theorie.h).
aire_estimee aire_longue(const motif_theorie& f, double croisements_pleins) {
  const bool tourne = f.angle != 0;
  const double demi = tourne ? std::sqrt(0.5) : 0.5;
  const contour_tourne c = tourner_contour(f, 0.0);
  std::vector<piece_contour> pieces;
  if (croisements_pleins < 0.0) croisements_pleins = pieces_contour(c, colonnes_fixes, pieces, demi);
  const double budget = croisements_par_colonne * colonnes_fixes +
                        croisements_longs_par_point * static_cast<double>(f.x.size());
  const int colonnes = croisements_pleins > budget
                           ? std::max(colonnes_minimum, static_cast<int>(colonnes_fixes * (budget / croisements_pleins)))
                           : colonnes_fixes;
  pieces_contour(c, colonnes, pieces, demi);
  double variation = 0.0;
  const double h = 2.0 * demi / colonnes;
  aire_estimee a;
  a.aire = somme_colonnes(c, colonnes, pieces, demi, mesure_colonne{tourne}, &variation) * h;
  a.ecart_type = h * std::sqrt(variation / 12.0);
  a.colonnes = colonnes;
  return a;
}

// Whether a turned outline is a long one: whether at one of the angles its crossings at
// colonnes_tournees columns pass the budget. Decided at once when its edges within the
// disc of radius 0.5 (inside the support at every angle), which give each angle at least
// colonnes·|dx| - 2 crossings (one lost to rounding), pass it on average over the angles (the mean of |cos| over
// 45 equally spaced angles of a half-turn is at least 0.63); else angle by angle, summing
// the plain areas meanwhile into somme, which is the short outline's result.
bool contour_tourne_long(const motif_theorie& f, double budget, double& somme) {
  const std::size_t n = f.x.size();
  const bool spline = est_spline(f.motif);
  const auto dedans = [&](std::size_t m) { return f.x[m] * f.x[m] + f.y[m] * f.y[m] <= 0.25; };
  double minimum = 0.0;
  for (std::size_t m = 0; m + (spline ? 1 : 0) < n; ++m) {
    const std::size_t m1 = (m + 1) % n;
    if (!dedans(m) || !dedans(m1)) continue;
    minimum += 0.63 * colonnes_tournees * std::hypot(f.x[m1] - f.x[m], f.y[m1] - f.y[m]) - 2.0;
  }
  if (minimum > budget) return true;
  somme = 0.0;
  std::vector<piece_contour> pieces;
  for (int k = 0; k < angles_tournes; ++k) {
    const contour_tourne c = tourner_contour(f, 2.0 * pi_exact * (k + 0.5) / angles_tournes);
    if (pieces_contour(c, colonnes_tournees, pieces) > budget) return true;
    somme += somme_colonnes(c, colonnes_tournees, pieces) / colonnes_tournees;
  }
  return false;
}

double aire_contour(const motif_theorie& f) {
  if (est_spline(f.motif) && f.x.size() < 2) return 0.0;
  const double points = static_cast<double>(f.x.size());
  if (f.angle == 0) {
    const contour_tourne c = tourner_contour(f, 0.0);
    std::vector<piece_contour> pieces;
    const double croisements = pieces_contour(c, colonnes_fixes, pieces);
    if (croisements > croisements_par_colonne * colonnes_fixes + croisements_par_point * points)
      return aire_longue(f, croisements).aire;
    return somme_colonnes(c, colonnes_fixes, pieces) / colonnes_fixes;
  }
  // The turned outline shares the budget among its angles.
  const double budget =
      croisements_par_colonne * colonnes_tournees + croisements_par_point * points / angles_tournes;
  double somme = 0.0;
  if (contour_tourne_long(f, budget, somme)) return aire_longue(f, -1.0).aire;
  return somme / angles_tournes;
}

// Integral over the shaper's disc of g(p(rho)), by rings: 2·pi·∫ g(p(rho))·rho drho, in
// panels that follow the samples of motif 8.
template <class Fonction>
double integrer_disque_par_anneaux(const motif_theorie& f, Fonction&& g) {
  const auto anneau = [&](double rho) { return g(profil_shaper(f, rho)) * rho; };
  double somme = 0.0;
  if (f.motif == motif_impulsion::shaper_quelconque) {
    const int segments = static_cast<int>(f.profil.size()) - 1;
    for (int k = 0; k < segments; ++k)
      somme += integrer(anneau, 0.5 * k / segments, 0.5 * (k + 1) / segments, 8);
  } else {
    somme = integrer(anneau, 0.0, 0.5, 128);
  }
  return 2.0 * pi_exact * somme;
}

template <class Fonction>
double integrer_disque(const modele_cascade& m, Fonction&& g) {
  const motif_theorie& f = m.forme;
  if (!profil_condense(f)) return integrer_disque_par_anneaux(f, g);
  const regle_profil calculee = m.regle.p.empty() ? regle_de_profil(f) : regle_profil{};
  const regle_profil& r = m.regle.p.empty() ? calculee : m.regle;
  double somme = 0.0;
  for (std::size_t j = 0; j < r.p.size(); ++j) somme += r.poids[j] * g(r.p[j]);
  return somme;
}

double aire_du_modele(const modele_cascade& m) {
  return m.aire >= 0.0 ? m.aire : aire_empreinte(m.forme);
}

double J_de(const modele_cascade& m, double q) {
  return (m.prepare && q == 1.0) ? m.J1 : integrale_empreinte(m, q);
}

// (4·densite/pi)·J(q), the exponent of 1/r_min in the plain product's moment of order q.
double exposant_produit(const modele_cascade& m, double q) {
  return 4.0 * m.l.densite / pi_exact * J_de(m, q);
}

// The first x > debut where f changes sign from its value at debut side: f(debut) < 0
// expected; doubling the step, then bisection. +inf when no sign change up to 1e6.
template <class Fonction>
double premiere_racine(Fonction&& f, double debut) {
  double bas = debut, haut = debut + 1.0;
  while (!(f(haut) >= 0.0)) {
    if (std::isnan(f(haut))) return std::numeric_limits<double>::quiet_NaN();
    bas = haut;
    haut = debut + 2.0 * (haut - debut);
    if (haut > 1e6) return infini;
  }
  for (int k = 0; k < 200 && haut - bas > 1e-13 * std::max(1.0, haut); ++k) {
    const double milieu = 0.5 * (bas + haut);
    if (f(milieu) >= 0.0)
      haut = milieu;
    else
      bas = milieu;
  }
  return 0.5 * (bas + haut);
}

}  // namespace

double aire_contour_colonnes(const motif_theorie& f, double theta, int colonnes) {
  if (est_spline(f.motif) && f.x.size() < 2) return 0.0;
  return aire_plaine(f, theta, colonnes);
}

bool contour_long(const motif_theorie& f) {
  if (!(est_polygone(f.motif) || est_spline(f.motif)) || (est_spline(f.motif) && f.x.size() < 2)) return false;
  const double points = static_cast<double>(f.x.size());
  if (f.angle == 0) {
    std::vector<piece_contour> pieces;
    return pieces_contour(tourner_contour(f, 0.0), colonnes_fixes, pieces) >
           croisements_par_colonne * colonnes_fixes + croisements_par_point * points;
  }
  double somme = 0.0;
  return contour_tourne_long(
      f, croisements_par_colonne * colonnes_tournees + croisements_par_point * points / angles_tournes,
      somme);
}

aire_estimee aire_contour_longue(const motif_theorie& f) {
  if (est_spline(f.motif) && f.x.size() < 2) return {};
  return aire_longue(f, -1.0);
}

bool profil_condense(const motif_theorie& f) {
  return f.motif == motif_impulsion::shaper_quelconque &&
         f.profil.size() > static_cast<std::size_t>(segments_par_anneaux) + 1;
}

regle_profil regle_de_profil(const motif_theorie& f) {
  regle_profil r;
  const std::vector<double>& v = f.profil;
  const int segments = static_cast<int>(v.size()) - 1;
  // The range of the values from the samples, between which the profile runs; the
  // total weight, the disc's area pi/4.
  double p_min = infini, p_max = -infini;
  for (double p : v) {
    p_min = std::min(p_min, p);
    p_max = std::max(p_max, p);
  }
  // Moments of each bin of profile values, in the bin's own variable t in [-1, 1].
  const double demi = 0.5 * (p_max - p_min) / cases_profil;
  if (!(demi > 0.0)) {  // a flat profile: one node
    r.p.push_back(p_min);
    r.poids.push_back(pi_exact / 4.0);
    return r;
  }
  const double par_case = 0.5 / demi, inverse = 1.0 / demi;
  const auto case_de = [&](double p) {
    const double c = (p - p_min) * par_case;
    return c <= 0.0 ? 0 : c >= cases_profil - 1.0 ? cases_profil - 1 : static_cast<int>(c);
  };
  const auto centre = [&](int c) { return p_min + (2 * c + 1) * demi; };
  std::vector<double> moments(4 * static_cast<std::size_t>(cases_profil), 0.0);
  // The disc's measure, segment by segment, where the profile is linear in rho (as the
  // kernel interpolates it), each segment cut where it passes from one bin to the next:
  // on each piece a Gauss-Legendre panel of order 3, exact for the moments up to the
  // third (polynomials of degree 4 in rho with the weight 2·pi·rho).
  const double h = 0.5 / segments, disque = 2.0 * pi_exact * h * h;
  constexpr double noeuds_gl3[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
  constexpr double poids_gl3[3] = {0.2777777777777778, 0.4444444444444444, 0.2777777777777778};
  const auto ajouter_piece = [&](int k, double s0, double s1, int c) {
    const double t0 = (v[k] - centre(c)) * inverse, pente = (v[k + 1] - v[k]) * inverse;
    const double largeur = s1 - s0;
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double s_noeud = s0 + largeur * noeuds_gl3[i];
      const double w = disque * poids_gl3[i] * largeur * (k + s_noeud);
      const double t = t0 + s_noeud * pente, wt = w * t;
      m0 += w;
      m1 += wt;
      m2 += wt * t;
      m3 += wt * t * t;
    }
    double* m = &moments[4 * static_cast<std::size_t>(c)];
    m[0] += m0;
    m[1] += m1;
    m[2] += m2;
    m[3] += m3;
  };
  int c0 = case_de(v[0]);
  for (int k = 0; k < segments; ++k) {
    const int c1 = case_de(v[k + 1]);
    if (c0 == c1) {
      ajouter_piece(k, 0.0, 1.0, c0);
      continue;
    }
    // The boundaries between the bins, in the segment's own variable s in [0, 1].
    const int pas = c1 > c0 ? 1 : -1;
    double s0 = 0.0;
    for (int c = c0; c != c1; c += pas) {
      const double frontiere = p_min + 2.0 * demi * (pas > 0 ? c + 1 : c);
      const double s1 = std::min(1.0, std::max(s0, (frontiere - v[k]) / (v[k + 1] - v[k])));
      ajouter_piece(k, s0, s1, c);
      s0 = s1;
    }
    ajouter_piece(k, s0, 1.0, c1);
    c0 = c1;
  }
  // Each bin as the two-node Gauss rule of its positive measure (exact for cubics in p),
  // or one node at its mean when its values all but coincide.
  for (int c = 0; c < cases_profil; ++c) {
    const double* m = &moments[4 * static_cast<std::size_t>(c)];
    if (!(m[0] > 0.0)) continue;
    const double u1 = m[1] / m[0], u2 = m[2] / m[0], u3 = m[3] / m[0];
    const double variance = u2 - u1 * u1;
    if (!(variance > 1e-12)) {
      r.p.push_back(centre(c) + demi * u1);
      r.poids.push_back(m[0]);
      continue;
    }
    const double a = (u1 * u2 - u3) / variance, b = (u1 * u3 - u2 * u2) / variance;
    const double racine = std::sqrt(std::max(0.0, a * a - 4.0 * b));
    const double t1 = 0.5 * (-a - racine), t2 = 0.5 * (-a + racine);
    r.p.push_back(centre(c) + demi * t1);
    r.poids.push_back(m[0] * (t2 - u1) / (t2 - t1));
    r.p.push_back(centre(c) + demi * t2);
    r.poids.push_back(m[0] * (u1 - t1) / (t2 - t1));
  }
  return r;
}

void preparer_modele(modele_cascade& m) {
  if (profil_condense(m.forme)) m.regle = regle_de_profil(m.forme);
  m.aire = aire_empreinte(m.forme);
  m.J1 = integrale_empreinte(m, 1.0);
  m.prepare = true;
}

double moment_loi(const loi& l, double s) {
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr ? std::numeric_limits<double>::quiet_NaN() : d->moment(l, s);
}

double derivee_moment_loi(const loi& l, double s) {
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr ? std::numeric_limits<double>::quiet_NaN() : d->derivee_moment(l, s);
}

loi loi_des_shapers(const loi& l) {
  const description_loi* d = description_de_loi(l.type_loi);
  return d == nullptr || d->loi_des_shapers == nullptr ? l : d->loi_des_shapers(l);
}

double profil_shaper(const motif_theorie& f, double rho) {
  switch (f.motif) {
    case motif_impulsion::shaper_cos_carre:
      return profil_cos_carre(rho, 1.0);
    case motif_impulsion::shaper_exp:
      return profil_exp(4.0 * rho * rho);
    case motif_impulsion::shaper_quelconque: {
      const int32_t n = static_cast<int32_t>(f.profil.size());
      return profil_echantillonne(f.profil.data(), static_cast<double>(n - 1), n - 2, rho);
    }
    default:
      return 1.0;
  }
}

double aire_empreinte(const motif_theorie& f) {
  switch (f.motif) {
    case motif_impulsion::carre: {
      if (f.angle == 0) return 1.0;
      const double cote = 2.0 * 0.35355339059327;
      return cote * cote;
    }
    case motif_impulsion::polygone:
    case motif_impulsion::spline:
      return aire_contour(f);
    case motif_impulsion::ellipse:
      return aire_ellipse(f.ellipse_motif, f.angle);
    default:  // the disc and the shapers' disc
      return pi_exact / 4.0;
  }
}

double integrale_empreinte(const modele_cascade& m, double q) {
  if (est_shaper(m.forme.motif)) {
    const loi l = loi_des_shapers(m.l);
    return integrer_disque(m, [&](double p) { return moment_loi(l, q * p) - 1.0; });
  }
  const double aire = aire_du_modele(m);
  if (aire == 0.0) return 0.0;
  return aire * (moment_loi(m.l, q) - 1.0);
}

double derivee_integrale_empreinte(const modele_cascade& m, double q) {
  if (est_shaper(m.forme.motif)) {
    const loi l = loi_des_shapers(m.l);
    return integrer_disque(m, [&](double p) {
      return p == 0.0 ? 0.0 : p * derivee_moment_loi(l, q * p);
    });
  }
  const double aire = aire_du_modele(m);
  if (aire == 0.0) return 0.0;
  return aire * derivee_moment_loi(m.l, q);
}

double lambda_couverture(const modele_cascade& m) {
  return 4.0 * m.l.densite * aire_du_modele(m) / pi_exact;
}

double K_champ(const modele_cascade& m, double q) {
  return exposant_produit(m, q) + q * normalisation(m.l).L;
}

double K_normalise(const modele_cascade& m, double q) {
  return exposant_produit(m, q) - q * exposant_produit(m, 1.0);
}

double gamma_ordre(const modele_cascade& m, double q) {
  const double facteur = 4.0 * m.l.densite / pi_exact;
  return facteur * (derivee_integrale_empreinte(m, q) - J_de(m, 1.0));
}

double codimension_ordre(const modele_cascade& m, double q) {
  return q * gamma_ordre(m, q) - K_normalise(m, q);
}

double moment_exact(const modele_cascade& m, double r_min, double x_max, double y_max, double q) {
  const double c = 1.0 / (r_min * r_min) - 1.0;
  const double N = std::trunc(candidats_simulation(m.l.densite, c, x_max, y_max));
  const double r2_moyen = -2.0 * std::log(r_min) / c;
  const double aire = (x_max + 1.0) * (y_max + 1.0);
  const double J = integrale_empreinte(m, q);
  const double L = normalisation(m.l).L;
  return std::exp(N * std::log1p(r2_moyen * J / aire) - q * L * std::log(r_min));
}

double q_divergence(const modele_cascade& m) {
  if (!(gamma_ordre(m, 1.0) < 2.0)) return 1.0;
  return premiere_racine([&](double q) { return K_normalise(m, q) - 2.0 * (q - 1.0); }, 1.0);
}

double q_echantillonnage(const modele_cascade& m, double r_min, double n_echantillons) {
  const double D_s = std::log(n_echantillons) / -std::log(r_min);
  return premiere_racine([&](double q) { return codimension_ordre(m, q) - (2.0 + D_s); }, 0.0);
}

double facteur_zoom(const modele_cascade& m, double r_min) {
  return std::pow(r_min, -exposant_produit(m, 1.0));
}

double exposant_fluctuations(const modele_cascade& m, double q, double H) {
  return q * H - K_normalise(m, q);
}

namespace {

// The model ready for evaluations: itself once prepared (a long profile's data is not
// copied again), else a prepared copy in copie.
const modele_cascade& modele_pret(const modele_cascade& modele, modele_cascade& copie) {
  if (modele.prepare) return modele;
  copie = modele;
  preparer_modele(copie);
  return copie;
}

}  // namespace

exposants_fluctuations calculer_exposants(const modele_cascade& modele, const std::vector<double>& q,
                                          double H) {
  modele_cascade copie;
  const modele_cascade& m = modele_pret(modele, copie);
  exposants_fluctuations e;
  const bool increments = H > 0.0 && H < 1.0;
  for (double ordre : q) {
    const double xi = exposant_fluctuations(m, ordre, H);
    e.xi_haar.push_back(xi);
    e.xi_increments.push_back(increments ? xi : std::numeric_limits<double>::quiet_NaN());
  }
  e.beta = 1.0 + 2.0 * H - K_normalise(m, 2.0);
  return e;
}

theorie calculer_theorie(const modele_cascade& modele, double r_min,
                         const std::vector<double>& q, double n_echantillons,
                         const domaine_theorie& domaine) {
  modele_cascade copie;
  const modele_cascade& m = modele_pret(modele, copie);
  theorie t;
  for (double ordre : q) {
    const double K = K_champ(m, ordre);
    t.K.push_back(K);
    t.moments.push_back(domaine.fini ? moment_exact(m, r_min, domaine.x_max, domaine.y_max, ordre)
                                     : std::pow(r_min, -K));
    t.gamma.push_back(gamma_ordre(m, ordre));
    t.c.push_back(codimension_ordre(m, ordre));
  }
  t.lambda = lambda_couverture(m);
  t.qD = q_divergence(m);
  t.qs = q_echantillonnage(m, r_min, n_echantillons);
  const description_loi* d = description_de_loi(m.l.type_loi);
  t.alpha = d == nullptr ? std::numeric_limits<double>::quiet_NaN() : d->alpha_universel(m.l);
  t.C1 = gamma_ordre(m, 1.0);
  const normalisation_loi n = normalisation(m.l);
  t.L = n.L;
  t.K_convergence = n.K;
  t.facteur_zoom = facteur_zoom(m, r_min);
  return t;
}

}  // namespace cascade
