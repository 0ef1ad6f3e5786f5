// The three conservation modes of a downscaled time. F holds F0 = S · poids on entry and
// F on return.
//
// cellule: F = F0 · exp(h), h the tensor quadratic B-spline with one coefficient v per
//   coarse cell, centred at the cell's centre (the outer coefficients held beyond the
//   edges): positive, its logarithm continuous with a continuous gradient across cell
//   borders; along one axis this is the smoothest correction (least integral of h'^2)
//   with given block means. v solves, for every wet cell b, mean over b's block of
//   F0 · exp(h) = C_b: from v = A^-1 g, g the blocks' log ratios log(C_b / mean of F0
//   over b) (the mean of the wet ones at the other cells), each Newton iteration adds
//   a step d times a relaxation (1, halved whenever the largest |r| grows), r the wet
//   blocks' log ratios of C_b to the block's mean of F0 · exp(h), d solving J d = r at
//   the wet cells to min(1e-3, |r| / 20) of r (J the derivatives of the blocks' log
//   means in their 3 × 3 neighbouring coefficients) by d += A^-1 (r - J d), A^-1 the
//   inverse of the splines' block means along each axis in turn (the J of a flat
//   F0 · exp(h)), d and r - J d in the span A^-1 of the wet cells, until every wet |r|
//   is within 1e-12 (at most 300 iterations; about 5 from a multifractal F0). Each wet
//   block is then multiplied by C_b over its mean, a factor within 1e-12 of 1 once
//   converged, so that every block mean is C_b to rounding and no border shows.
// lisse: F = F0z · (K*Cz) / (K*F0z), K the separable box of width D (facteur taps, or
//   facteur + 1 taps with halved end weights when facteur is even), truncated at the
//   field's edges; Cz the coarse field upsampled by blocks, F0z F0, both 0 in the blocks
//   of missing cells and F0z 0 in dry ones; F is 0 where K*F0z is 0.
// globale: F = F0z · (K*Cz), multiplied by one factor so that its mean over the blocks
//   of known cells is the mean of the known cells of C.
// In every mode a dry cell gives a zero block and a missing one a NaN block; a wet cell
// whose block of F0 is 0 (cellule: then no multiplier can keep its mean) gets
// C_b · poids / mean of poids over the block, or C_b without weights.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "desagregation/desagregation.h"
#include "parallele/parallele.h"

namespace cascade {
namespace {

enum class etat_cellule : uint8_t { humide, seche, manquante, bloquee };

struct vue_grille {
  std::size_t ny, nx, f, nyf, nxf;
  explicit vue_grille(const grille_desagregation& g)
      : ny(g.ny), nx(g.nx), f(static_cast<std::size_t>(g.facteur)), nyf(g.lignes_fines()),
        nxf(g.colonnes_fines()) {}
};

// The state of each coarse cell, and each block's sum of F0.
std::vector<etat_cellule> etats_cellules(portee_appel& portee, const vue_grille& v, const double* C, const double* F0,
                                         std::vector<double>& sommes) {
  std::vector<etat_cellule> etats(v.ny * v.nx);
  sommes.assign(v.ny * v.nx, 0.0);
  pour_chaque_tache(portee, static_cast<int32_t>(v.nx), [&](int32_t ic) {
    const std::size_t i = static_cast<std::size_t>(ic);
    for (std::size_t j = 0; j < v.ny; ++j) {
      const std::size_t b = i * v.ny + j;
      const double c = C[b];
      double s = 0.0;
      if (c > 0.0) {
        for (std::size_t I = i * v.f; I < (i + 1) * v.f; ++I)
          for (std::size_t J = j * v.f; J < (j + 1) * v.f; ++J) s += F0[I * v.nyf + J];
      }
      sommes[b] = s;
      etats[b] = std::isnan(c) ? etat_cellule::manquante
                 : c == 0.0    ? etat_cellule::seche
                 : s > 0.0     ? etat_cellule::humide
                               : etat_cellule::bloquee;
    }
  });
  return etats;
}

// Blocks that are not wet: zero, NaN, or the coarse value spread by the weights.
void remplir_blocs_non_humides(portee_appel& portee, const vue_grille& v, const std::vector<etat_cellule>& etats,
                               const double* C, const double* poids, double* F) {
  pour_chaque_tache(portee, static_cast<int32_t>(v.nx), [&](int32_t ic) {
    const std::size_t i = static_cast<std::size_t>(ic);
    for (std::size_t j = 0; j < v.ny; ++j) {
      const std::size_t b = i * v.ny + j;
      if (etats[b] == etat_cellule::humide) continue;
      double valeur = etats[b] == etat_cellule::seche ? 0.0
                                                      : std::numeric_limits<double>::quiet_NaN();
      double echelle = 0.0;  // bloquee with weights: C_b over the weights' mean
      if (etats[b] == etat_cellule::bloquee) {
        valeur = C[b];
        if (poids != nullptr) {
          double s = 0.0;
          for (std::size_t I = i * v.f; I < (i + 1) * v.f; ++I)
            for (std::size_t J = j * v.f; J < (j + 1) * v.f; ++J) s += poids[I * v.nyf + J];
          if (s > 0.0) echelle = C[b] / (s / static_cast<double>(v.f * v.f));
        }
      }
      for (std::size_t I = i * v.f; I < (i + 1) * v.f; ++I)
        for (std::size_t J = j * v.f; J < (j + 1) * v.f; ++J) {
          const std::size_t k = I * v.nyf + J;
          F[k] = echelle > 0.0 ? poids[k] * echelle : valeur;
        }
    }
  });
}

// ---- cellule ----

// The quadratic B-spline weights of a fine offset k in 0..f-1 of its cell towards the
// coefficients of the previous, own and next cells on one axis (t the offset from the
// cell's centre in cell sides: (1/2 - t)^2/2, 3/4 - t^2, (1/2 + t)^2/2).
struct poids_interpolation {
  std::vector<double> w[3];
  explicit poids_interpolation(std::size_t f) {
    for (auto& v : w) v.resize(f);
    for (std::size_t k = 0; k < f; ++k) {
      const double t = (static_cast<double>(k) + 0.5) / static_cast<double>(f) - 0.5;
      w[0][k] = 0.5 * (0.5 - t) * (0.5 - t);
      w[1][k] = 0.75 - t * t;
      w[2][k] = 0.5 * (0.5 + t) * (0.5 + t);
    }
  }
};

// The neighbour of cell index i on one axis of n cells, the outer ones held.
inline std::size_t voisin(std::size_t i, int a, std::size_t n) {
  if (a < 0) return i == 0 ? 0 : i - 1;
  if (a > 0) return i + 1 == n ? i : i + 1;
  return i;
}

// The block means of the splines along one axis of n cells: a tridiagonal matrix (the
// held outer coefficients add to the diagonal), factorised once so that resoudre
// applies its inverse to a strided vector in place.
struct moyennes_spline {
  std::vector<double> diagonale, pivot_inverse, facteur_bas;
  double hors = 0.0;  // the off-diagonal entry, the same on both sides by symmetry
  moyennes_spline(const poids_interpolation& w, std::size_t f, std::size_t n) {
    double m[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < 3; ++a) {
      for (std::size_t k = 0; k < f; ++k) m[a] += w.w[a][k];
      m[a] = m[a] / static_cast<double>(f);
    }
    hors = m[0];
    diagonale.assign(n, m[1]);
    if (n == 1) {
      diagonale[0] = m[0] + m[1] + m[2];
    } else {
      diagonale[0] += m[0];
      diagonale[n - 1] += m[2];
    }
    // Thomas' factorisation: pivots and the lower factors.
    pivot_inverse.resize(n);
    facteur_bas.assign(n, 0.0);
    double pivot = diagonale[0];
    pivot_inverse[0] = 1.0 / pivot;
    for (std::size_t i = 1; i < n; ++i) {
      facteur_bas[i] = hors * pivot_inverse[i - 1];
      pivot = diagonale[i] - facteur_bas[i] * hors;
      pivot_inverse[i] = 1.0 / pivot;
    }
  }
  // x[i * pas + l] for l in [0, largeur) replaced by the inverse applied along i, each
  // of the largeur vectors on its own.
  void resoudre(double* x, std::size_t pas, std::size_t largeur) const {
    const std::size_t n = diagonale.size();
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t l = 0; l < largeur; ++l)
        x[i * pas + l] = x[i * pas + l] - facteur_bas[i] * x[(i - 1) * pas + l];
    for (std::size_t l = 0; l < largeur; ++l) x[(n - 1) * pas + l] = x[(n - 1) * pas + l] * pivot_inverse[n - 1];
    for (std::size_t i = n - 1; i-- > 0;)
      for (std::size_t l = 0; l < largeur; ++l)
        x[i * pas + l] = (x[i * pas + l] - hors * x[(i + 1) * pas + l]) * pivot_inverse[i];
  }
};

// x (ny × nx coefficients, column by column) replaced by A^-1 x: along the columns,
// then along the rows (all the rows at once, in memory order).
void appliquer_inverse(const moyennes_spline& Ay, const moyennes_spline& Ax, std::size_t ny, std::size_t nx,
                       std::vector<double>& x) {
  for (std::size_t i = 0; i < nx; ++i) Ay.resoudre(x.data() + i * ny, 1, 1);
  Ax.resoudre(x.data(), ny, ny);
}

// The 3 × 3 coefficients around cell (i, j), the outer ones held: n[a][c] at the
// column i + a - 1 and row j + c - 1.
void coefficients_voisins(const vue_grille& v, const std::vector<double>& lv, std::size_t i, std::size_t j,
                          double n[3][3]) {
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) n[a][c] = lv[voisin(i, a - 1, v.nx) * v.ny + voisin(j, c - 1, v.ny)];
}

// exp(h) down one fine column of a block, h(ky) = sum of w.w[c][ky] · par_ligne[c], a
// quadratic in ky: exp(h(ky + 1)) = exp(h(ky)) · R, R multiplied by exp of h's second
// difference at each step, started again from exp(h) itself every 8 cells, so that the
// values are within about 40 ulp of |h| of exp(h), far below the iteration's tolerance
// on the block means: for the iterations' block means (the final F takes exp itself),
// 2 exponentials a run of 8 cells instead of 8.
constexpr std::size_t taille_maximale_facteur_recurrence = 256;
void exponentielles_colonne(const poids_interpolation& w, std::size_t f, const double par_ligne[3], double* e) {
  auto h = [&](std::size_t ky) {
    return w.w[0][ky] * par_ligne[0] + w.w[1][ky] * par_ligne[1] + w.w[2][ky] * par_ligne[2];
  };
  constexpr std::size_t course = 8;
  double seconde = 0.0;
  if (f >= 3) {
    const double h0 = h(0), h1 = h(1), h2 = h(2);
    seconde = std::exp((h2 - h1) - (h1 - h0));
  }
  for (std::size_t debut = 0; debut < f; debut += course) {
    const std::size_t fin = std::min(f, debut + course);
    const double hd = h(debut);
    double valeur = std::exp(hd);
    e[debut] = valeur;
    if (debut + 1 == fin) continue;
    double rapport = std::exp(h(debut + 1) - hd);
    for (std::size_t ky = debut + 1; ky < fin; ++ky) {
      valeur = valeur * rapport;
      e[ky] = valeur;
      rapport = rapport * seconde;
    }
  }
}

// Walks the fine columns of block (i, j) with exp(h), h the spline of the coefficients
// lv: visite(kx, colonne, e) for each column kx, colonne its f values of F, e those of
// exp(h) (by exponentielles_colonne).
template <class Visite>
void parcourir_colonnes(const vue_grille& v, const poids_interpolation& w, const std::vector<double>& lv,
                        std::size_t i, std::size_t j, double* F, Visite&& visite) {
  double n[3][3];
  coefficients_voisins(v, lv, i, j, n);
  double tampon[taille_maximale_facteur_recurrence];
  std::vector<double> pile;
  double* e = tampon;
  if (v.f > taille_maximale_facteur_recurrence) {
    pile.resize(v.f);
    e = pile.data();
  }
  for (std::size_t kx = 0; kx < v.f; ++kx) {
    double par_ligne[3];
    for (int c = 0; c < 3; ++c)
      par_ligne[c] = w.w[0][kx] * n[0][c] + w.w[1][kx] * n[1][c] + w.w[2][kx] * n[2][c];
    exponentielles_colonne(w, v.f, par_ligne, e);
    visite(kx, F + (i * v.f + kx) * v.nyf + j * v.f, static_cast<const double*>(e));
  }
}

// visite(i, j, b) for every wet cell b = (i, j), the columns of cells shared out as
// tasks: each visit writes only its own block.
template <class Visite>
void pour_chaque_bloc_humide(portee_appel& portee, const vue_grille& v, const std::vector<etat_cellule>& etats,
                             Visite&& visite) {
  pour_chaque_tache(portee, static_cast<int32_t>(v.nx), [&](int32_t ic) {
    const std::size_t i = static_cast<std::size_t>(ic);
    for (std::size_t j = 0; j < v.ny; ++j)
      if (etats[i * v.ny + j] == etat_cellule::humide) visite(i, j, i * v.ny + j);
  });
}

// The Newton step d, jacobien · d = r at the wet cells, approached by d += A^-1 (r -
// jacobien · d) from d = A^-1 r (A, the blocks' means of the splines, is the jacobien
// of a flat F0·exp(h)) until the largest remainder is within r_max · min(1e-3,
// r_max / 20) (the step then as close as the quadratic term of the next residual) or
// plancher, at most 60 times, and no further once the remainder stops shrinking. On the
// caller's thread: the coarse grid is small, and handing its loops out costs more than
// they do.
void resoudre_pas_newton(const vue_grille& v, const std::vector<etat_cellule>& etats, const moyennes_spline& Ay,
                         const moyennes_spline& Ax, const std::vector<double>& jacobien,
                         const std::vector<double>& r, double r_max, double plancher, std::vector<double>& d,
                         std::vector<double>& reste) {
  const std::size_t n = v.ny * v.nx;
  for (std::size_t b = 0; b < n; ++b) d[b] = etats[b] == etat_cellule::humide ? r[b] : 0.0;
  appliquer_inverse(Ay, Ax, v.ny, v.nx, d);
  const double seuil = std::max(r_max * std::min(1e-3, r_max / 20.0), plancher);
  double reste_precedent = INFINITY;
  for (int iteration = 0; iteration < 60; ++iteration) {
    double reste_max = 0.0;
    for (std::size_t i = 0; i < v.nx; ++i) {
      const bool bord_i = i == 0 || i + 1 == v.nx;
      for (std::size_t j = 0; j < v.ny; ++j) {
        const std::size_t b = i * v.ny + j;
        if (etats[b] != etat_cellule::humide) {
          reste[b] = 0.0;
          continue;
        }
        const double* J = jacobien.data() + 9 * b;
        double produit = 0.0;
        if (bord_i || j == 0 || j + 1 == v.ny) {
          for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c)
              produit += J[3 * a + c] * d[voisin(i, a - 1, v.nx) * v.ny + voisin(j, c - 1, v.ny)];
        } else {
          const double* centre = d.data() + b;
          for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c)
              produit += J[3 * a + c] * centre[(static_cast<std::ptrdiff_t>(a) - 1) * static_cast<std::ptrdiff_t>(v.ny) + c - 1];
        }
        reste[b] = r[b] - produit;
        reste_max = std::max(reste_max, std::fabs(reste[b]));
      }
    }
    if (!(reste_max > seuil) || !(reste_max < reste_precedent)) break;
    reste_precedent = reste_max;
    appliquer_inverse(Ay, Ax, v.ny, v.nx, reste);
    for (std::size_t b = 0; b < n; ++b) d[b] = d[b] + reste[b];
  }
}

void conserver_cellule(portee_appel& portee, const vue_grille& v, const double* C, const double* poids, double* F) {
  std::vector<double> sommes;
  const std::vector<etat_cellule> etats = etats_cellules(portee, v, C, F, sommes);
  const poids_interpolation w(v.f);
  const moyennes_spline Ay(w, v.f, v.ny), Ax(w, v.f, v.nx);
  const std::size_t n = v.ny * v.nx;
  const double aire = static_cast<double>(v.f * v.f);

  // g: the blocks' log ratios, the mean of the wet ones at the other cells; lv, the
  // spline's coefficients, A^-1 g.
  std::vector<double> lv(n, 0.0);
  double somme = 0.0;
  std::size_t n_humides = 0;
  for (std::size_t b = 0; b < n; ++b)
    if (etats[b] == etat_cellule::humide) {
      lv[b] = std::log(C[b] / (sommes[b] / aire));
      somme += lv[b];
      ++n_humides;
    }
  if (n_humides == 0) {
    remplir_blocs_non_humides(portee, v, etats, C, poids, F);
    return;
  }
  for (std::size_t b = 0; b < n; ++b)
    if (etats[b] != etat_cellule::humide) lv[b] = somme / static_cast<double>(n_humides);
  appliquer_inverse(Ay, Ax, v.ny, v.nx, lv);

  // Newton iterations: each pass over the fine cells gives the wet blocks' log ratios r
  // of C to the mean of F0·exp(h) and the derivatives of the blocks' log means in their
  // 3 × 3 neighbouring coefficients (jacobien); the step d solving jacobien · d = r is
  // approached on the coarse grid by d += A^-1 (r - jacobien · d), r and its remainder 0
  // at the cells that are not wet. The step is damped by a relaxation (1, halved
  // whenever the largest |r| grows).
  constexpr int iterations_max = 300;
  constexpr double tolerance = 1e-12;
  std::vector<double> ecarts(n, 0.0), jacobien(9 * n, 0.0), pas(n), reste(n);
  double relaxation = 1.0, ecart_precedent = INFINITY;
  for (int iteration = 0; iteration < iterations_max; ++iteration) {
    pour_chaque_bloc_humide(portee, v, etats, [&](std::size_t i, std::size_t j, std::size_t b) {
      // Per fine column kx, the sums of F0·exp(h) weighted by the spline weights of the
      // rows; then weighted by those of the columns.
      double s = 0.0;
      double* J = jacobien.data() + 9 * b;
      std::fill(J, J + 9, 0.0);
      parcourir_colonnes(v, w, lv, i, j, F, [&](std::size_t kx, const double* colonne, const double* e) {
        double par_colonne[3] = {0.0, 0.0, 0.0};
        for (std::size_t ky = 0; ky < v.f; ++ky) {
          const double x = colonne[ky] * e[ky];
          s += x;
          for (int c = 0; c < 3; ++c) par_colonne[c] += w.w[c][ky] * x;
        }
        for (int a = 0; a < 3; ++a)
          for (int c = 0; c < 3; ++c) J[3 * a + c] += w.w[a][kx] * par_colonne[c];
      });
      for (int a = 0; a < 9; ++a) J[a] = J[a] / s;
      ecarts[b] = std::log(C[b] / (s / aire));
    });
    double ecart_max = 0.0;
    for (std::size_t b = 0; b < n; ++b)
      if (etats[b] == etat_cellule::humide) ecart_max = std::max(ecart_max, std::fabs(ecarts[b]));
    if (!(ecart_max > tolerance)) break;
    if (ecart_max > ecart_precedent) relaxation *= 0.5;
    ecart_precedent = ecart_max;
    resoudre_pas_newton(v, etats, Ay, Ax, jacobien, ecarts, ecart_max, tolerance / 10.0, pas, reste);
    for (std::size_t b = 0; b < n; ++b) lv[b] = lv[b] + relaxation * pas[b];
  }

  // F = F0 · exp(h), then each wet block brought to its mean exactly.
  pour_chaque_bloc_humide(portee, v, etats, [&](std::size_t i, std::size_t j, std::size_t b) {
    double s = 0.0;
    double n[3][3];
    coefficients_voisins(v, lv, i, j, n);
    for (std::size_t kx = 0; kx < v.f; ++kx) {
      double par_ligne[3];
      for (int c = 0; c < 3; ++c)
        par_ligne[c] = w.w[0][kx] * n[0][c] + w.w[1][kx] * n[1][c] + w.w[2][kx] * n[2][c];
      double* colonne = F + (i * v.f + kx) * v.nyf + j * v.f;
      for (std::size_t ky = 0; ky < v.f; ++ky) {
        const double h = w.w[0][ky] * par_ligne[0] + w.w[1][ky] * par_ligne[1] + w.w[2][ky] * par_ligne[2];
        colonne[ky] = colonne[ky] * std::exp(h);
        s += colonne[ky];
      }
    }
    const double facteur = C[b] / (s / aire);
    for (std::size_t kx = 0; kx < v.f; ++kx) {
      double* colonne = F + (i * v.f + kx) * v.nyf + j * v.f;
      for (std::size_t ky = 0; ky < v.f; ++ky) colonne[ky] = colonne[ky] * facteur;
    }
  });
  remplir_blocs_non_humides(portee, v, etats, C, poids, F);
}

// ---- lisse and globale ----

// The taps of the box of width D on one axis: offsets -demi..demi and their weights.
struct noyau_boite {
  std::vector<double> w;
  long demi = 0;
  explicit noyau_boite(std::size_t f) {
    if (f % 2 == 0) {
      demi = static_cast<long>(f / 2);
      w.assign(f + 1, 1.0);
      w.front() = 0.5;
      w.back() = 0.5;
    } else {
      demi = static_cast<long>((f - 1) / 2);
      w.assign(f, 1.0);
    }
  }
};

// The box along the rows (within each fine column) of src into dst.
void lisser_colonnes(portee_appel& portee, const vue_grille& v, const noyau_boite& K, const double* src, double* dst) {
  pour_chaque_tache(portee, static_cast<int32_t>(v.nxf), [&](int32_t Ic) {
    const std::size_t I = static_cast<std::size_t>(Ic);
    const double* s = src + I * v.nyf;
    double* d = dst + I * v.nyf;
    const long nyf = static_cast<long>(v.nyf);
    for (long J = 0; J < nyf; ++J) {
      double t = 0.0;
      for (long o = -K.demi; o <= K.demi; ++o) {
        const long JJ = J + o;
        if (JJ < 0 || JJ >= nyf) continue;
        t += K.w[static_cast<std::size_t>(o + K.demi)] * s[JJ];
      }
      d[J] = t;
    }
  });
}

// The box along the columns at fine node (I, J) of src.
inline double lisser_ligne(const vue_grille& v, const noyau_boite& K, const double* src,
                           std::size_t I, std::size_t J) {
  const long nxf = static_cast<long>(v.nxf);
  double t = 0.0;
  for (long o = -K.demi; o <= K.demi; ++o) {
    const long II = static_cast<long>(I) + o;
    if (II < 0 || II >= nxf) continue;
    t += K.w[static_cast<std::size_t>(o + K.demi)] * src[static_cast<std::size_t>(II) * v.nyf + J];
  }
  return t;
}

void conserver_lisse(portee_appel& portee, const vue_grille& v, bool globale, const double* C, const double* poids,
                     double* F) {
  std::vector<double> sommes;
  const std::vector<etat_cellule> etats = etats_cellules(portee, v, C, F, sommes);
  const noyau_boite K(v.f);
  const std::size_t n_fin = v.nyf * v.nxf;
  // Cz and F0z, then their boxes along the rows.
  std::vector<double> Cz(n_fin), Fz(n_fin);
  pour_chaque_tache(portee, static_cast<int32_t>(v.nxf), [&](int32_t Ic) {
    const std::size_t I = static_cast<std::size_t>(Ic);
    const std::size_t i = I / v.f;
    for (std::size_t J = 0; J < v.nyf; ++J) {
      const std::size_t b = i * v.ny + J / v.f;
      const std::size_t k = I * v.nyf + J;
      const bool connue = etats[b] != etat_cellule::manquante;
      Cz[k] = connue ? C[b] : 0.0;
      Fz[k] = etats[b] == etat_cellule::humide ? F[k] : 0.0;
    }
  });
  std::vector<double> Cy(n_fin), Fy(n_fin);
  lisser_colonnes(portee, v, K, Cz.data(), Cy.data());
  lisser_colonnes(portee, v, K, Fz.data(), Fy.data());
  std::vector<double> sommes_colonnes(v.nxf, 0.0);
  pour_chaque_tache(portee, static_cast<int32_t>(v.nxf), [&](int32_t Ic) {
    const std::size_t I = static_cast<std::size_t>(Ic);
    const std::size_t i = I / v.f;
    double s = 0.0;
    for (std::size_t J = 0; J < v.nyf; ++J) {
      const std::size_t k = I * v.nyf + J;
      if (etats[i * v.ny + J / v.f] != etat_cellule::humide) continue;
      const double numerateur = lisser_ligne(v, K, Cy.data(), I, J);
      if (globale) {
        F[k] = Fz[k] * numerateur;
      } else {
        const double denominateur = lisser_ligne(v, K, Fy.data(), I, J);
        F[k] = denominateur > 0.0 ? Fz[k] * numerateur / denominateur : 0.0;
      }
      s += F[k];
    }
    sommes_colonnes[I] = s;
  });
  if (globale) {
    double cible = 0.0, somme = 0.0;
    for (std::size_t b = 0; b < v.ny * v.nx; ++b)
      if (etats[b] != etat_cellule::manquante) cible += C[b];
    cible = cible * static_cast<double>(v.f * v.f);
    for (std::size_t I = 0; I < v.nxf; ++I) somme += sommes_colonnes[I];
    // The blocked cells' share is filled from C below, outside this factor.
    for (std::size_t b = 0; b < v.ny * v.nx; ++b)
      if (etats[b] == etat_cellule::bloquee) cible -= C[b] * static_cast<double>(v.f * v.f);
    if (somme > 0.0) {
      const double facteur = cible / somme;
      pour_chaque_tache(portee, static_cast<int32_t>(v.nxf), [&](int32_t Ic) {
        const std::size_t I = static_cast<std::size_t>(Ic);
        const std::size_t i = I / v.f;
        for (std::size_t J = 0; J < v.nyf; ++J)
          if (etats[i * v.ny + J / v.f] == etat_cellule::humide) {
            const std::size_t k = I * v.nyf + J;
            F[k] = F[k] * facteur;
          }
      });
    }
  }
  remplir_blocs_non_humides(portee, v, etats, C, poids, F);
}

}  // namespace

void conserver(portee_appel& portee, const grille_desagregation& g, mode_conservation mode, const double* C,
               const double* poids, double* F) {
  const vue_grille v(g);
  switch (mode) {
    case mode_conservation::cellule: conserver_cellule(portee, v, C, poids, F); break;
    case mode_conservation::lisse: conserver_lisse(portee, v, false, C, poids, F); break;
    case mode_conservation::globale: conserver_lisse(portee, v, true, C, poids, F); break;
  }
}

}  // namespace cascade
