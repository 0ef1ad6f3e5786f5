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
constexpr int cases_profil = 8192;

// Columns of the quadrature across the support, and angles over a turn.
constexpr int colonnes_fixes = 20000;
constexpr int colonnes_tournees = 2000;
constexpr int angles_tournes = 90;

// The columns k of a quadrature of n columns across the support whose abscissa
// -0.5 + (k + 0.5)/n lies in [debut, fin].
struct plage_colonnes {
  int premiere, derniere;
};
plage_colonnes colonnes_entre(double debut, double fin, int n) {
  const double a = std::ceil((debut + 0.5) * n - 0.5), b = std::floor((fin + 0.5) * n - 0.5);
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
// of its points times the columns.
constexpr double croisements_par_colonne = 32.0;
constexpr double croisements_par_point = 256.0;
constexpr int colonnes_minimum = 64;

// The pieces of the outline xs, ys at n columns across the support, and the crossings
// they give in all.
double pieces_contour(const motif_theorie& f, const std::vector<double>& xs,
                      const std::vector<coeffs_segment>& cx, int colonnes,
                      std::vector<piece_contour>& pieces) {
  pieces.clear();
  const std::size_t n = xs.size();
  double croisements = 0.0;
  const auto ajouter = [&](std::size_t indice, double debut, double fin) {
    const plage_colonnes p = colonnes_entre(debut, fin, colonnes);
    if (p.premiere > p.derniere) return;
    pieces.push_back({indice, p});
    croisements += p.derniere - p.premiere + 1.0;
  };
  if (est_spline(f.motif)) {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      double x_min = xs[j], x_max = xs[j];
      bornes(cx[j], xs[j], &x_min, &x_max);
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

// Area within the support of the outline turned clockwise by theta, as the kernels turn it,
// from columns across the support (at most colonnes of them, fewer when the crossings
// would pass the budget). The columns are swept in order, each from the pieces that span
// it, so the cost is the points plus the crossings and the memory that of one column.
double aire_contour_tourne(const motif_theorie& f, double theta, int colonnes, double budget) {
  const std::size_t n = f.x.size();
  std::vector<double> xs(f.x), ys(f.y);
  if (theta != 0.0) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (std::size_t m = 0; m < n; ++m) {
      xs[m] = f.x[m] * c + f.y[m] * s;
      ys[m] = f.y[m] * c - f.x[m] * s;
    }
  }
  const bool spline = est_spline(f.motif);
  if (spline && n < 2) return 0.0;
  std::vector<coeffs_segment> cx, cy;
  if (spline) {
    cx.resize(n - 1);
    cy.resize(n - 1);
    coeffs_spline(xs.data(), cx.data(), static_cast<int32_t>(n));
    coeffs_spline(ys.data(), cy.data(), static_cast<int32_t>(n));
  }
  std::vector<piece_contour> pieces;
  const double croisements = pieces_contour(f, xs, cx, colonnes, pieces);
  if (croisements > budget) {
    colonnes = std::max(colonnes_minimum, static_cast<int>(colonnes * (budget / croisements)));
    pieces_contour(f, xs, cx, colonnes, pieces);
  }
  // The pieces by their first column, then swept: a piece is active over its span.
  std::stable_sort(pieces.begin(), pieces.end(), [](const piece_contour& a, const piece_contour& b) {
    return a.colonnes.premiere < b.colonnes.premiere;
  });
  const auto abscisse = [&](int k) { return -0.5 + (k + 0.5) / colonnes; };
  std::vector<const piece_contour*> actives;
  std::vector<double> colonne, tampon;
  std::vector<std::size_t> debuts;
  std::size_t suivante = 0;
  double somme = 0.0, t[3];
  for (int k = 0; k < colonnes; ++k) {
    for (; suivante < pieces.size() && pieces[suivante].colonnes.premiere <= k; ++suivante)
      actives.push_back(&pieces[suivante]);
    colonne.clear();
    std::size_t gardees = 0;
    for (const piece_contour* piece : actives) {
      if (piece->colonnes.derniere < k) continue;
      actives[gardees++] = piece;
      const std::size_t j = piece->indice;
      if (spline) {
        const int32_t nr = racines_dans_segment(xs[j] - abscisse(k), cx[j], t);
        for (int32_t r = 0; r < nr; ++r)
          colonne.push_back(((cy[j].d * t[r] + cy[j].c) * t[r] + cy[j].b) * t[r] + ys[j]);
      } else {
        const std::size_t j1 = (j + 1) % n;
        const double x0 = xs[j], x1 = xs[j1], px = abscisse(k);
        if ((x0 <= px && px < x1) || (x1 <= px && px < x0))
          colonne.push_back(ys[j] + (px - x0) * (ys[j1] - ys[j]) / (x1 - x0));
      }
    }
    actives.resize(gardees);
    trier_croisements(colonne, tampon, debuts);
    somme += longueur_triee(colonne);
  }
  return somme / colonnes;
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

double aire_contour(const motif_theorie& f) {
  const double points = static_cast<double>(f.x.size());
  if (f.angle == 0)
    return aire_contour_tourne(f, 0.0, colonnes_fixes,
                               croisements_par_colonne * colonnes_fixes + croisements_par_point * points);
  // The turned outline shares the budget among its angles.
  const double budget =
      croisements_par_colonne * colonnes_tournees + croisements_par_point * points / angles_tournes;
  double somme = 0.0;
  for (int k = 0; k < angles_tournes; ++k)
    somme += aire_contour_tourne(f, 2.0 * pi_exact * (k + 0.5) / angles_tournes, colonnes_tournees,
                                 budget);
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

bool profil_condense(const motif_theorie& f) {
  return f.motif == motif_impulsion::shaper_quelconque &&
         f.profil.size() > static_cast<std::size_t>(segments_par_anneaux) + 1;
}

regle_profil regle_de_profil(const motif_theorie& f) {
  regle_profil r;
  const int segments = static_cast<int>(f.profil.size()) - 1;
  // The disc's nodes: one Gauss-Legendre panel per segment, where the profile is linear;
  // swept twice (the range of the values, then the bins' moments) rather than kept.
  const double h = 0.5 / segments;
  const auto pour_chaque_noeud = [&](auto&& faire) {
    for (int k = 0; k < segments; ++k)
      for (int i = 0; i < 8; ++i) {
        const double rho = h * (k + noeuds_gl[i]);
        faire(profil_shaper(f, rho), 2.0 * pi_exact * poids_gl[i] * h * rho);
      }
  };
  double p_min = infini, p_max = -infini, total = 0.0;
  pour_chaque_noeud([&](double p, double w) {
    p_min = std::min(p_min, p);
    p_max = std::max(p_max, p);
    total += w;
  });
  // Moments of each bin of profile values, in the bin's own variable t in [-1, 1].
  const double demi = 0.5 * (p_max - p_min) / cases_profil;
  if (!(demi > 0.0)) {  // a flat profile: one node
    r.p.push_back(p_min);
    r.poids.push_back(total);
    return r;
  }
  std::vector<double> moments(4 * static_cast<std::size_t>(cases_profil), 0.0);
  const auto centre = [&](int c) { return p_min + (2 * c + 1) * demi; };
  pour_chaque_noeud([&](double p, double w) {
    const int c = std::min(cases_profil - 1, static_cast<int>((p - p_min) / (2.0 * demi)));
    const double t = (p - centre(c)) / demi;
    double* m = &moments[4 * static_cast<std::size_t>(c)];
    m[0] += w;
    m[1] += w * t;
    m[2] += w * t * t;
    m[3] += w * t * t * t;
  });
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

exposants_fluctuations calculer_exposants(const modele_cascade& modele, const std::vector<double>& q,
                                          double H) {
  modele_cascade m = modele;
  if (!m.prepare) preparer_modele(m);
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
  modele_cascade m = modele;
  if (!m.prepare) preparer_modele(m);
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
