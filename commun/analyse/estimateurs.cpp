#include "analyse/estimateurs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "parallele/parallele.h"

namespace cascade {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Box columns per task at least: fewer nodes than this per task are not worth a thread.
constexpr std::size_t noeuds_par_tache = 1 << 15;

// Runs bloc(J0, J1) over [0, n) box columns: in one piece on the plain path, else in
// blocks on threads. Every result is written per box column, so the cut changes nothing.
template <class Bloc>
void sur_les_colonnes(portee_appel& portee, std::size_t n, std::size_t noeuds_par_colonne,
                      Bloc&& bloc) {
  if (portee.simple()) {
    bloc(std::size_t{0}, n);
    return;
  }
  const std::size_t par_tache = std::max<std::size_t>(1, noeuds_par_tache / std::max<std::size_t>(1, noeuds_par_colonne));
  pour_chaque_bloc(portee, n, par_tache, bloc);
}

// The box sums of one side, box (I, J) at I + J * nby, and their mean over the finite ones.
struct boites {
  // Null for side 1 (the sums are the field itself); else left unset until each box
  // column is zeroed and summed on the threads, which then also map its memory.
  std::unique_ptr<double[]> tampon;
  // Points into tampon, or into the field for side 1, which must then outlive this object. Moving
  // a boites keeps the pointer good, as a moved vector keeps its storage; a copy would still point
  // into the original's buffer.
  const double* sommes = nullptr;
  std::size_t nby = 0, nbx = 0;
  double n = 0.0;              // finite boxes
  double moyenne = nan;
  double minimum_positif = nan, maximum = nan;
};

// The field itself as the boxes of side 1, before their statistics.
boites boites_unite(const double* champ, std::size_t ny, std::size_t nx) {
  // The count stays 0 and the mean NaN here: statistics appear once sommer_depuis has run, with r
  // = 1 for this same side.
  boites b;
  b.sommes = champ;
  b.nby = ny;
  b.nbx = nx;
  return b;
}

// Count, total, smallest positive and largest of the finite sums of box column J.
struct bilan_colonne {
  double total = 0.0, n = 0.0, bas = nan, haut = nan;
};

bilan_colonne faire_bilan(const double* sommes, std::size_t nby) {
  bilan_colonne c;
  for (std::size_t I = 0; I < nby; ++I) {
    const double v = sommes[I];
    if (!std::isfinite(v)) continue;
    c.total += v;
    c.n += 1.0;
    // bas starts as NaN and a comparison with NaN is false, so the negated form takes the first
    // positive value, which v < c.bas would refuse. haut works the same way.
    if (v > 0.0 && !(v >= c.bas)) c.bas = v;
    if (!(v <= c.haut)) c.haut = v;
  }
  return c;
}

// Gathers the columns' statistics in column order.
void reunir_bilans(const std::vector<bilan_colonne>& bilans, boites& b) {
  // Floating-point addition depends on its order, so the totals are joined here, after the tasks,
  // and not by the tasks themselves.
  double t = 0.0;
  for (const bilan_colonne& c : bilans) {
    t += c.total;
    b.n += c.n;
    // A column without a positive sum still has a NaN minimum and is passed over.
    if (!std::isnan(c.bas) && !(c.bas >= b.minimum_positif)) b.minimum_positif = c.bas;
    if (!std::isnan(c.haut) && !(c.haut <= b.maximum)) b.maximum = c.haut;
  }
  if (b.n > 0.0) b.moyenne = t / b.n;
}

// The boxes of side r times the parent's: each box sums its r x r parent boxes, the
// parent columns in order and the rows in order within each. A NaN (or an infinite sum)
// makes the box not finite. r = 1 keeps the parent's sums and adds their statistics.
boites sommer_depuis(portee_appel& portee, const boites& parent, std::size_t r) {
  boites b;
  b.nby = parent.nby / r;
  b.nbx = parent.nbx / r;
  if (r == 1) {
    b.sommes = parent.sommes;
  } else {
    b.tampon.reset(new double[b.nby * b.nbx]);
    b.sommes = b.tampon.get();
  }
  std::vector<bilan_colonne> bilans(b.nbx);
  sur_les_colonnes(portee, b.nbx, b.nby * r * r, [&](std::size_t J0, std::size_t J1) {
    for (std::size_t J = J0; J < J1; ++J) {
      if (r > 1) {
        double* sortie = b.tampon.get() + J * b.nby;
        std::fill(sortie, sortie + b.nby, 0.0);
        for (std::size_t j = 0; j < r; ++j) {
          const double* c = parent.sommes + (J * r + j) * parent.nby;
          for (std::size_t I = 0; I < b.nby; ++I) {
            double v = sortie[I];
            for (std::size_t t = 0; t < r; ++t) v += c[I * r + t];
            sortie[I] = v;
          }
        }
      }
      bilans[J] = faire_bilan(b.sommes + J * b.nby, b.nby);
    }
  });
  reunir_bilans(bilans, b);
  return b;
}

boites sommer_boites(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                     int32_t cote) {
  return sommer_depuis(portee, boites_unite(champ, ny, nx), static_cast<std::size_t>(cote));
}

// x^q for a box ratio x >= 0 through l = log x, one expression on every path; x itself
// for q = 1 and 1 for q = 0 (as x^0 is, even at x = 0).
inline double puissance(double x, double l, double q) {
  if (q == 0.0) return 1.0;
  if (q == 1.0) return x;
  // At x = 0, l is minus infinity: a positive q gives 0 and a negative q infinity. An infinite
  // moment is later left out of the line, as its logarithm is not finite.
  return std::exp(q * l);
}

// Classes include their lower edge, and values outside the range go to the end classes. From 0 to
// 10 in 5 classes, 3.9 falls in class 1, and 10 gives k = 5, brought back to 4. haut must exceed
// bas, or the width would be 0.
int32_t classe_de(double logarithme, const grille_log& g) {
  const double largeur = (g.haut - g.bas) / g.n_classes;
  const double k = std::floor((logarithme - g.bas) / largeur);
  if (!(k >= 0.0)) return 0;
  if (k >= g.n_classes) return g.n_classes - 1;
  return static_cast<int32_t>(k);
}

std::vector<double> abscisses(const std::vector<int32_t>& cotes, double dx) {
  std::vector<double> x(cotes.size());
  for (std::size_t c = 0; c < cotes.size(); ++c) x[c] = -log_produit(cotes[c], dx);
  return x;
}

// The slope of log M(q, l) against log(1/l) for order k of a moment table.
droite_ajustee pente_ordre(const std::vector<double>& x, const std::vector<double>& moments,
                           std::size_t k, std::size_t n_ordres, const std::vector<bool>& garder) {
  // A zero or NaN moment has a non-finite logarithm, and ajuster_droite skips that point.
  std::vector<double> y(x.size());
  for (std::size_t c = 0; c < x.size(); ++c) y[c] = std::log(moments[k + n_ordres * c]);
  return ajuster_droite(x, y, garder);
}

struct ensemble_moments {
  std::vector<double> moments;                 // n_ordres x n_cotes over every realisation
  std::vector<std::vector<double>> pentes;     // per order, the realisations' slopes
  std::vector<droite_ajustee> droites;         // per order, the line of the ensemble moments
  // Class counts, n_classes x n_cotes, summed over the realisations; empty when no grid is given.
  std::vector<double> comptes;
  // One table per realisation, kept so that moments_sans can pool them again without one of them.
  std::vector<std::vector<double>> moments_realisations, boites_realisations;
};

// Trace moments of every realisation of champs (or of its values through transformer,
// applied node by node into a working copy), gathered over the realisations.
template <class Transformer>
ensemble_moments moments_ensemble(portee_appel& portee, const pile_champs& champs,
                                  const demande_analyse& d,
                                  const std::vector<double>& ordres, const grille_log* grille,
                                  Transformer&& transformer) {
  const std::size_t no = ordres.size(), nc = d.cotes.size();
  const std::vector<double> x = abscisses(d.cotes, d.dx);
  ensemble_moments e;
  std::vector<double> somme(no * nc, 0.0), boites_total(nc, 0.0);
  e.pentes.assign(no, {});
  if (grille) e.comptes.assign(static_cast<std::size_t>(grille->n_classes) * nc, 0.0);
  std::vector<double> copie, echelonnee;
  for (std::size_t r = 0; r < champs.n_realisations; ++r) {
    const double* champ = transformer(lire_realisation(champs, r, echelonnee), copie);
    const moments_realisation m = moments_de_trace(portee, champ, champs.ny, champs.nx, d.cotes, ordres, grille);
    for (std::size_t c = 0; c < nc; ++c) {
      // A realisation without a usable box at this side (NaN moments) adds nothing.
      if (m.n_boites[c] == 0.0) continue;
      boites_total[c] += m.n_boites[c];
      for (std::size_t k = 0; k < no; ++k) somme[k + no * c] += m.moments[k + no * c] * m.n_boites[c];
    }
    for (std::size_t k = 0; k < e.comptes.size(); ++k) e.comptes[k] += m.comptes[k];
    for (std::size_t k = 0; k < no; ++k) e.pentes[k].push_back(pente_ordre(x, m.moments, k, no, d.garder).pente);
    e.moments_realisations.push_back(m.moments);
    e.boites_realisations.push_back(m.n_boites);
  }
  e.moments.resize(no * nc);
  for (std::size_t c = 0; c < nc; ++c)
    for (std::size_t k = 0; k < no; ++k)
      e.moments[k + no * c] = boites_total[c] > 0.0 ? somme[k + no * c] / boites_total[c] : nan;
  for (std::size_t k = 0; k < no; ++k) e.droites.push_back(pente_ordre(x, e.moments, k, no, d.garder));
  return e;
}

const double* sans_transformation(const double* champ, std::vector<double>&) { return champ; }

}  // namespace

moments_realisation moments_de_trace(portee_appel& portee, const double* champ, std::size_t ny,
                                     std::size_t nx,
                                     const std::vector<int32_t>& cotes,
                                     const std::vector<double>& ordres, const grille_log* grille) {
  const std::size_t no = ordres.size();
  const std::size_t ncl = grille ? static_cast<std::size_t>(grille->n_classes) : 0;
  moments_realisation m;
  m.moments.assign(no * cotes.size(), nan);
  m.n_boites.assign(cotes.size(), 0.0);
  m.comptes.assign(ncl * cotes.size(), 0.0);
  // The distinct sides in increasing order; each one's sums come from the largest
  // smaller side that divides it (every power of two from the previous one), else
  // from the field.
  std::vector<int32_t> distincts(cotes);
  std::sort(distincts.begin(), distincts.end());
  distincts.erase(std::unique(distincts.begin(), distincts.end()), distincts.end());
  const boites unite = boites_unite(champ, ny, nx);
  std::vector<boites> niveaux;
  niveaux.reserve(distincts.size());
  for (std::size_t d = 0; d < distincts.size(); ++d) {
    const boites* parent = &unite;
    int32_t cote_parent = 1;
    for (std::size_t p = 0; p < d; ++p)
      if (distincts[d] % distincts[p] == 0) {
        parent = &niveaux[p];
        cote_parent = distincts[p];
      }
    niveaux.push_back(sommer_depuis(portee, *parent, static_cast<std::size_t>(distincts[d] / cote_parent)));
  }
  for (std::size_t c = 0; c < cotes.size(); ++c) {
    const boites& b = niveaux[static_cast<std::size_t>(
        std::lower_bound(distincts.begin(), distincts.end(), cotes[c]) - distincts.begin())];
    m.n_boites[c] = b.n;
    if (b.n == 0.0) continue;
    std::vector<double> sommes(b.nbx * no, 0.0), comptes(b.nbx * ncl, 0.0);
    sur_les_colonnes(portee, b.nbx, b.nby * (no + 1), [&](std::size_t J0, std::size_t J1) {
      std::vector<double> acc(no);
      for (std::size_t J = J0; J < J1; ++J) {
        std::fill(acc.begin(), acc.end(), 0.0);
        double* cl = comptes.data() + J * ncl;
        const double* col = b.sommes + J * b.nby;
        for (std::size_t I = 0; I < b.nby; ++I) {
          if (!std::isfinite(col[I])) continue;
          const double v = col[I] / b.moyenne;
          const double l = std::log(v);
          for (std::size_t k = 0; k < no; ++k) acc[k] += puissance(v, l, ordres[k]);
          if (grille && v > 0.0) cl[classe_de(l, *grille)] += 1.0;
        }
        std::copy(acc.begin(), acc.end(), sommes.begin() + static_cast<std::ptrdiff_t>(J * no));
      }
    });
    for (std::size_t k = 0; k < no; ++k) {
      double t = 0.0;
      for (std::size_t J = 0; J < b.nbx; ++J) t += sommes[k + J * no];
      m.moments[k + no * c] = t / b.n;
    }
    for (std::size_t J = 0; J < b.nbx; ++J)
      for (std::size_t k = 0; k < ncl; ++k) m.comptes[k + ncl * c] += comptes[k + J * ncl];
  }
  return m;
}

grille_log etendue_log(portee_appel& portee, const pile_champs& champs, int32_t cote,
                       int32_t n_classes) {
  grille_log g{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), n_classes};
  std::vector<double> echelonnee;
  for (std::size_t r = 0; r < champs.n_realisations; ++r) {
    const boites b = sommer_boites(portee, lire_realisation(champs, r, echelonnee), champs.ny, champs.nx, cote);
    if (!(b.minimum_positif > 0.0)) continue;
    g.bas = std::min(g.bas, std::log(b.minimum_positif / b.moyenne));
    g.haut = std::max(g.haut, std::log(b.maximum / b.moyenne));
  }
  return g;
}

const double* lire_realisation(const pile_champs& champs, std::size_t r, std::vector<double>& copie) {
  const double* v = champs.realisation(r);
  if (champs.exposant == 0) return v;
  copie.resize(champs.ny * champs.nx);
  for (std::size_t k = 0; k < copie.size(); ++k) copie[k] = std::ldexp(v[k], -champs.exposant);
  return copie.data();
}

examen_pile examiner_pile(const double* valeurs, std::size_t ny, std::size_t nx, std::size_t n_realisations) {
  examen_pile e;
  const std::size_t n = ny * nx;
  double maximum = 0.0;
  for (std::size_t r = 0; r < n_realisations; ++r) {
    bool positive = false;
    for (std::size_t k = r * n; k < (r + 1) * n; ++k) {
      const double v = valeurs[k];
      positive = positive || v > 0.0;
      if (v > maximum) maximum = v;
    }
    if (positive) e.retenues.push_back(r);
  }
  if (maximum > 0.0 && std::isfinite(maximum)) {
    int exposant = 0;
    std::frexp(maximum, &exposant);
    if (exposant > 64 || exposant < -64) e.exposant = exposant;
  }
  return e;
}

std::string message_realisations_laissees(std::size_t laissees, std::size_t total) {
  return "Realisations sans valeur positive (nulles ou NaN partout) laissees de cote : " +
         std::to_string(laissees) + " sur " + std::to_string(total) + " !";
}

// The table must have been made with the orders and sides of d, as its size and layout are taken
// from there.
std::vector<double> K_des_moments(const std::vector<double>& moments, const demande_analyse& d) {
  const std::vector<double> x = abscisses(d.cotes, d.dx);
  const std::size_t no = d.ordres.size();
  std::vector<double> K(no);
  for (std::size_t k = 0; k < no; ++k) K[k] = pente_ordre(x, moments, k, no, d.garder).pente;
  return K;
}

namespace {

// Each realisation's share of the pooled moments: its moments times its boxes
// (n_ordres x n_cotes), then its boxes (one per side); nothing at a side without boxes.
std::vector<std::vector<double>> parts_des_realisations(const estimation_K& e) {
  const std::size_t n = e.moments.size(), nc = e.boites_realisations.empty() ? 0 : e.boites_realisations[0].size();
  const std::size_t no = nc == 0 ? 0 : n / nc;
  std::vector<std::vector<double>> parts(e.moments_realisations.size(), std::vector<double>(n + nc, 0.0));
  for (std::size_t r = 0; r < parts.size(); ++r)
    for (std::size_t c = 0; c < nc; ++c) {
      const double boites = e.boites_realisations[r][c];
      if (boites == 0.0) continue;
      parts[r][n + c] = boites;
      for (std::size_t k = 0; k < no; ++k) parts[r][k + no * c] = e.moments_realisations[r][k + no * c] * boites;
    }
  return parts;
}

// The moments of pooled shares: each side's sums divided by its boxes (NaN without).
std::vector<double> moments_des_parts(const std::vector<double>& somme, std::size_t nc) {
  const std::size_t n = somme.size() - nc, no = nc == 0 ? 0 : n / nc;
  std::vector<double> moments(n);
  for (std::size_t c = 0; c < nc; ++c)
    for (std::size_t k = 0; k < no; ++k)
      moments[k + no * c] = somme[n + c] > 0.0 ? somme[k + no * c] / somme[n + c] : nan;
  return moments;
}

std::size_t nombre_cotes(const estimation_K& e) {
  return e.boites_realisations.empty() ? 0 : e.boites_realisations[0].size();
}

}  // namespace

std::vector<double> moments_sans(const estimation_K& e, std::size_t exclue) {
  return moments_des_parts(somme_sans(parts_des_realisations(e), exclue), nombre_cotes(e));
}

std::vector<std::vector<double>> K_sans_chacune(const estimation_K& e, const demande_analyse& d) {
  const std::vector<std::vector<double>> sommes = sommes_sans_chacun(parts_des_realisations(e));
  std::vector<std::vector<double>> K;
  K.reserve(sommes.size());
  for (const std::vector<double>& s : sommes) K.push_back(K_des_moments(moments_des_parts(s, nombre_cotes(e)), d));
  return K;
}

std::vector<int32_t> cotes_par_defaut(std::size_t ny, std::size_t nx) {
  std::vector<int32_t> cotes;
  // Powers of two up to the shorter dimension: 100 x 70 gives 1, 2, 4, 8, 16, 32, 64. The cap at
  // 2^30 keeps the side within an int32_t.
  for (std::size_t s = 1; s <= std::min(ny, nx) && s <= (std::size_t{1} << 30); s *= 2)
    cotes.push_back(static_cast<int32_t>(s));
  return cotes;
}

plage_longueurs plage_par_defaut(double dx, double r_min, double echelle_externe) {
  return {4.0 * std::max(dx, r_min), echelle_externe / 16.0};
}

resultat_moments analyser_moments(portee_appel& portee, const pile_champs& champs,
                                  const demande_analyse& d) {
  const std::size_t nc = d.cotes.size();
  resultat_moments res;
  for (std::size_t c = 0; c < nc; ++c) res.echelles.push_back(d.cotes[c] * d.dx);
  const std::size_t no = d.ordres.size();
  // The class grid: the range at the smallest side, which is the widest.
  grille_log g{0.0, 0.0, d.n_classes};
  if (d.distributions) {
    const int32_t plus_petit = *std::min_element(d.cotes.begin(), d.cotes.end());
    g = etendue_log(portee, champs, plus_petit, d.n_classes);
    if (!(g.bas <= g.haut)) g.bas = g.haut = 0.0;
    if (g.haut - g.bas < 1e-12) {
      g.bas -= 0.5;
      g.haut += 0.5;
    }
  }
  const ensemble_moments e =
      moments_ensemble(portee, champs, d, d.ordres, d.distributions ? &g : nullptr, sans_transformation);
  res.K.moments = e.moments;
  res.K.pentes = e.pentes;
  res.K.moments_realisations = e.moments_realisations;
  res.K.boites_realisations = e.boites_realisations;
  const std::size_t M = champs.n_realisations;
  if (M > 1)
    res.K.K_sans = K_sans_chacune(res.K, d);
  for (std::size_t k = 0; k < no; ++k) {
    res.K.K.push_back(e.droites[k].pente);
    if (M > 1) {
      std::vector<double> repliques(M);
      for (std::size_t r = 0; r < M; ++r) repliques[r] = res.K.K_sans[r][k];
      res.K.erreur_K.push_back(erreur_jackknife(repliques));
    } else {
      res.K.erreur_K.push_back(e.droites[k].erreur_pente);
    }
  }
  if (!d.distributions) return res;
  const double largeur = (g.haut - g.bas) / g.n_classes;
  for (int32_t k = 0; k <= g.n_classes; ++k) res.distributions.bornes.push_back(g.bas + k * largeur);
  res.distributions.densites.assign(e.comptes.size(), 0.0);
  const std::size_t ncl = static_cast<std::size_t>(g.n_classes);
  for (std::size_t c = 0; c < nc; ++c) {
    double total = 0.0;
    for (std::size_t k = 0; k < ncl; ++k) total += e.comptes[k + ncl * c];
    if (total == 0.0) continue;
    for (std::size_t k = 0; k < ncl; ++k)
      res.distributions.densites[k + ncl * c] = e.comptes[k + ncl * c] / (total * largeur);
  }
  return res;
}

// Inverts K(q, eta) = eta^alpha · C1 · (q^alpha - q)/(alpha - 1), whose logarithm is a line in log
// eta with slope alpha. The alpha = 1 branch is the limit of the quotient, which would otherwise
// be 0/0. With q = 2 and alpha = 2 the factor is 2. q = 1 makes it 0, so that order cannot be
// used.
double C1_de_droite(double alpha, double ordonnee, double q) {
  const double facteur = alpha == 1.0 ? q * std::log(q) : (std::pow(q, alpha) - q) / (alpha - 1.0);
  return std::exp(ordonnee) / facteur;
}

namespace {

struct parametres_universels {
  double alpha, C1;
  droite_ajustee droite;
};

parametres_universels universels(const std::vector<double>& eta, const std::vector<double>& K, double q) {
  std::vector<double> x(eta.size()), y(eta.size());
  // One K that is zero, negative or NaN rejects the whole set, whereas ajuster_droite would drop
  // that point and fit the others. The values of eta must be positive, as the line fit does not
  // check its abscissas.
  bool positifs = !eta.empty();
  for (std::size_t e = 0; e < eta.size(); ++e) {
    x[e] = std::log(eta[e]);
    positifs = positifs && K[e] > 0.0;
    y[e] = std::log(K[e]);
  }
  if (!positifs) return {nan, nan, droite_ajustee{nan, nan, nan, nan, nan, 0}};
  const droite_ajustee dr = ajuster_droite(x, y, std::vector<bool>(eta.size(), true));
  return {dr.pente, C1_de_droite(dr.pente, dr.ordonnee, q), dr};
}

}  // namespace

estimation_dtm analyser_double_trace(portee_appel& portee, const pile_champs& champs,
                                     const demande_analyse& d) {
  estimation_dtm res{{}, nan, nan, nan, nan};
  if (d.eta.empty()) return res;
  const std::size_t n = champs.ny * champs.nx;
  std::vector<std::vector<double>> K_realisations(d.eta.size());
  // The raised field of every eta and realisation in one buffer, left unset until the
  // raising writes it on the threads (no zeroing pass on one thread, no new pages).
  const std::unique_ptr<double[]> eleve(new double[n]);
  for (double eta : d.eta) {
    auto puissance = [&](const double* champ, std::vector<double>&) -> const double* {
      // x^1 is x itself (pow gives it exactly): the field is read as it is.
      if (eta == 1.0) return champ;
      double* copie = eleve.get();
      auto elever = [&](std::size_t debut, std::size_t fin) {
        for (std::size_t k = debut; k < fin; ++k) copie[k] = std::pow(champ[k], eta);
      };
      if (portee.simple()) elever(0, n);
      else pour_chaque_bloc(portee, n, noeuds_par_tache, elever);
      return copie;
    };
    const ensemble_moments e = moments_ensemble(portee, champs, d, {d.q_dtm}, nullptr, puissance);
    res.K_eta.push_back(e.droites[0].pente);
    K_realisations[res.K_eta.size() - 1] = e.pentes[0];
  }
  const parametres_universels u = universels(d.eta, res.K_eta, d.q_dtm);
  res.alpha = u.alpha;
  res.C1 = u.C1;
  if (std::isnan(u.alpha)) return res;
  if (champs.n_realisations > 1) {
    std::vector<double> alphas, C1s;
    for (std::size_t r = 0; r < champs.n_realisations; ++r) {
      std::vector<double> K(d.eta.size());
      for (std::size_t e = 0; e < d.eta.size(); ++e) K[e] = K_realisations[e][r];
      const parametres_universels ur = universels(d.eta, K, d.q_dtm);
      alphas.push_back(ur.alpha);
      C1s.push_back(ur.C1);
    }
    res.erreur_alpha = moyenne_et_erreur(alphas).erreur;
    res.erreur_C1 = moyenne_et_erreur(C1s).erreur;
  } else {
    // The line's errors carried to C1 to first order.
    const droite_ajustee& dr = u.droite;
    const double h = 1e-6;
    const double dC1_dalpha = (C1_de_droite(dr.pente + h, dr.ordonnee, d.q_dtm) -
                               C1_de_droite(dr.pente - h, dr.ordonnee, d.q_dtm)) / (2.0 * h);
    const double dC1_db = u.C1;
    res.erreur_alpha = dr.erreur_pente;
    res.erreur_C1 = std::sqrt(dC1_dalpha * dC1_dalpha * dr.erreur_pente * dr.erreur_pente +
                              dC1_db * dC1_db * dr.erreur_ordonnee * dr.erreur_ordonnee +
                              2.0 * dC1_dalpha * dC1_db * dr.covariance);
  }
  return res;
}

}  // namespace cascade
