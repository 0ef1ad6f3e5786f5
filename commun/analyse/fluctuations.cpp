/*
 * Estimates how the fluctuations of a field grow with scale, from Haar differences or from
 * increments at a lag. For a side or lag, one of two kernels adds up |fluctuation|^q column by
 * column, and moments_de_fluctuations reduces those columns to a mean and a count.
 * analyser_fluctuations pools these means over the realisations, weighted by the counts, and fits
 * the log of the pooled moments against log l to get xi. With several realisations the errors come
 * from the leave-one-out slopes of the trace moment code. flux_du_champ stands apart and turns a
 * stack of fields into non-negative fluxes.
 */
#include "analyse/fluctuations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyse/integration.h"
#include "analyse/statistiques.h"

namespace cascade {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Columns per task at least: fewer nodes than this per task are not worth a thread.
constexpr std::size_t noeuds_par_tache = 1 << 15;

// Runs bloc(J0, J1) over [0, n) columns: in one piece on the plain path, else in blocks
// on threads. Every result is written per column, so the cut changes nothing.
template <class Bloc>
void par_colonnes(portee_appel& portee, std::size_t n, std::size_t noeuds_par_colonne, Bloc&& bloc) {
  if (portee.simple()) {
    bloc(std::size_t{0}, n);
    return;
  }
  // The inner max avoids a division by zero when a column has no nodes to visit, the outer one
  // keeps at least one column per task. With 2048 nodes per column the minimum is 32768 / 2048 =
  // 16 columns.
  pour_chaque_bloc(portee, n, std::max<std::size_t>(1, noeuds_par_tache / std::max<std::size_t>(1, noeuds_par_colonne)),
                   bloc);
}

// |x|^q through l = log |x|, one expression on every path.
inline double puissance_absolue(double x, const std::vector<double>& ordres, std::size_t k, double l) {
  const double q = ordres[k];
  // Must come before the exponential: for x = 0, l is -inf and 0 * -inf would be NaN.
  if (q == 0.0) return 1.0;
  if (q == 1.0) return std::fabs(x);
  // A zero fluctuation gives exp(-inf) = 0 for q > 0, but +inf for q < 0, which then makes the
  // whole sum infinite.
  return std::exp(q * l);
}

// Adds |x|^q of every order to acc.
inline void ajouter(double x, const std::vector<double>& ordres, double* acc) {
  const double l = std::log(std::fabs(x));
  for (std::size_t k = 0; k < ordres.size(); ++k) acc[k] += puissance_absolue(x, ordres, k, l);
}

// Sums per column (n_ordres values and a count each) of the Haar fluctuations of side s.
void sommes_haar(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, std::size_t s,
                 const std::vector<double>& ordres, std::vector<double>& sommes, std::vector<double>& comptes) {
  // The integer divisions drop the rows and columns that fill no box. For an odd side the middle
  // row or column belongs to neither half: with s = 5, h = 2, columns 0 and 1 are left, 3 and 4
  // right.
  const std::size_t no = ordres.size(), nby = ny / s, nbx = nx / s, h = s / 2;
  sommes.assign(nbx * no, 0.0);
  comptes.assign(nbx, 0.0);
  // Nodes in one half box, the divisor that turns a half sum into a mean; s must be at least 2 or
  // it is zero.
  const double taille = static_cast<double>(h * s);
  par_colonnes(portee, nbx, nby * s * s, [&](std::size_t J0, std::size_t J1) {
    // Per box of the column: left, right, upper and lower half sums, and a NaN flag.
    std::vector<double> gauche(nby), droite(nby), haut(nby), bas(nby);
    std::vector<char> manque(nby);
    for (std::size_t J = J0; J < J1; ++J) {
      std::fill(gauche.begin(), gauche.end(), 0.0);
      std::fill(droite.begin(), droite.end(), 0.0);
      std::fill(haut.begin(), haut.end(), 0.0);
      std::fill(bas.begin(), bas.end(), 0.0);
      std::fill(manque.begin(), manque.end(), 0);
      for (std::size_t c = 0; c < s; ++c) {
        const double* colonne = champ + (J * s + c) * ny;
        const bool a_gauche = c < h, a_droite = c >= s - h;
        for (std::size_t I = 0; I < nby; ++I)
          for (std::size_t r = 0; r < s; ++r) {
            const double v = colonne[I * s + r];
            if (std::isnan(v)) {
              // One NaN discards the whole box, since its half sums no longer cover h * s nodes;
              // the other boxes of the column are unaffected.
              manque[I] = 1;
              continue;
            }
            if (a_gauche) gauche[I] += v;
            if (a_droite) droite[I] += v;
            if (r < h) haut[I] += v;
            if (r >= s - h) bas[I] += v;
          }
      }
      double* acc = sommes.data() + J * no;
      for (std::size_t I = 0; I < nby; ++I) {
        if (manque[I]) continue;
        // Each box yields two fluctuations, hence the count of 2. A 2 x 2 box stored as 1, 2, 3, 4
        // has half sums 3 and 7 left and right, 4 and 6 above and below, so it adds 7/2 - 3/2 = 2
        // and 6/2 - 4/2 = 1.
        ajouter(droite[I] / taille - gauche[I] / taille, ordres, acc);
        ajouter(bas[I] / taille - haut[I] / taille, ordres, acc);
        comptes[J] += 2.0;
      }
    }
  });
}

// Sums per column of the increments at the lag s: along the rows to column j + s, then
// down the column.
void sommes_increments(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx, std::size_t s,
                       const std::vector<double>& ordres, std::vector<double>& sommes, std::vector<double>& comptes) {
  const std::size_t no = ordres.size();
  sommes.assign(nx * no, 0.0);
  comptes.assign(nx, 0.0);
  par_colonnes(portee, nx, 2 * ny, [&](std::size_t J0, std::size_t J1) {
    for (std::size_t j = J0; j < J1; ++j) {
      const double* colonne = champ + j * ny;
      double* acc = sommes.data() + j * no;
      // Written as a sum because nx - s would wrap around in unsigned arithmetic for a lag larger
      // than the field; such a lag simply finds no pair.
      if (j + s < nx) {
        const double* voisine = champ + (j + s) * ny;
        for (std::size_t i = 0; i < ny; ++i) {
          const double d = voisine[i] - colonne[i];
          // Unlike the Haar case, a NaN costs just the pairs it belongs to.
          if (std::isnan(d)) continue;
          ajouter(d, ordres, acc);
          comptes[j] += 1.0;
        }
      }
      for (std::size_t i = 0; i + s < ny; ++i) {
        const double d = colonne[i + s] - colonne[i];
        if (std::isnan(d)) continue;
        ajouter(d, ordres, acc);
        comptes[j] += 1.0;
      }
    }
  });
}

// The slope of log S(q, l) against log l and its regression error, for order k.
droite_ajustee pente_xi(const std::vector<double>& log_l, const std::vector<double>& moments, std::size_t k,
                        std::size_t n_ordres, const std::vector<bool>& garder) {
  std::vector<double> y(log_l.size());
  for (std::size_t c = 0; c < log_l.size(); ++c) y[c] = std::log(moments[k + n_ordres * c]);
  return ajuster_droite(log_l, y, garder);
}

}  // namespace

// The column sums are added here in increasing order on one thread, so the rounding does not
// depend on how the columns were shared out. A side without fluctuations keeps its preset NaN
// moments and a count of 0.
moments_realisation moments_de_fluctuations(portee_appel& portee, const double* champ, std::size_t ny,
                                            std::size_t nx, const std::vector<int32_t>& cotes,
                                            const std::vector<double>& ordres, type_fluctuation type) {
  const std::size_t no = ordres.size();
  moments_realisation m;
  m.moments.assign(no * cotes.size(), nan);
  m.n_boites.assign(cotes.size(), 0.0);
  std::vector<double> sommes, comptes;
  for (std::size_t c = 0; c < cotes.size(); ++c) {
    const std::size_t s = static_cast<std::size_t>(cotes[c]);
    if (type == type_fluctuation::haar) {
      // A box of side 1 has no halves to compare.
      if (s < 2) continue;
      sommes_haar(portee, champ, ny, nx, s, ordres, sommes, comptes);
    } else {
      sommes_increments(portee, champ, ny, nx, s, ordres, sommes, comptes);
    }
    double n = 0.0;
    for (double v : comptes) n += v;
    m.n_boites[c] = n;
    if (n == 0.0) continue;
    for (std::size_t k = 0; k < no; ++k) {
      double t = 0.0;
      for (std::size_t J = 0; J < comptes.size(); ++J) t += sommes[k + J * no];
      m.moments[k + no * c] = t / n;
    }
  }
  return m;
}

estimation_xi analyser_fluctuations(portee_appel& portee, const pile_champs& champs,
                                    const demande_analyse& d, type_fluctuation type) {
  const std::size_t no = d.ordres.size(), nc = d.cotes.size(), M = champs.n_realisations;
  estimation_K e;
  std::vector<double> somme(no * nc, 0.0), total(nc, 0.0), echelonnee;
  for (std::size_t r = 0; r < M; ++r) {
    moments_realisation m = moments_de_fluctuations(portee, lire_realisation(champs, r, echelonnee), champs.ny,
                                                    champs.nx, d.cotes, d.ordres, type);
    for (std::size_t c = 0; c < nc; ++c) {
      // Its moments are NaN, and NaN * 0 is still NaN, which would spoil the pooled sum of that
      // side.
      if (m.n_boites[c] == 0.0) continue;
      total[c] += m.n_boites[c];
      // Multiplying by the count restores the sum behind the mean: 2 over 10 fluctuations and 4
      // over 30 pool to (20 + 120) / 40 = 3.5.
      for (std::size_t k = 0; k < no; ++k) somme[k + no * c] += m.moments[k + no * c] * m.n_boites[c];
    }
    e.moments_realisations.push_back(std::move(m.moments));
    e.boites_realisations.push_back(std::move(m.n_boites));
  }
  estimation_xi res;
  res.moments.resize(no * nc);
  for (std::size_t c = 0; c < nc; ++c)
    for (std::size_t k = 0; k < no; ++k)
      res.moments[k + no * c] = total[c] > 0.0 ? somme[k + no * c] / total[c] : nan;
  std::vector<double> log_l(nc);
  for (std::size_t c = 0; c < nc; ++c) log_l[c] = log_produit(d.cotes[c], d.dx);
  // The jackknife's replicates: the slopes against log(1/l) of the trace moments' own
  // leave-one-out pooling, of opposite sign.
  std::vector<std::vector<double>> sans;
  if (M > 1) {
    e.moments = res.moments;
    // Needs the moments and counts of each realisation, stored in the loop above. With a single
    // realisation there is nothing left to pool without it.
    sans = K_sans_chacune(e, d);
  }
  for (std::size_t k = 0; k < no; ++k) {
    const droite_ajustee dr = pente_xi(log_l, res.moments, k, no, d.garder);
    res.xi.push_back(dr.pente);
    if (M > 1) {
      std::vector<double> repliques(M);
      // A slope of -0.4 against log(1/l) is 0.4 against log l.
      for (std::size_t r = 0; r < M; ++r) repliques[r] = -sans[r][k];
      res.erreur_xi.push_back(erreur_jackknife(repliques));
    } else {
      res.erreur_xi.push_back(dr.erreur_pente);
    }
  }
  return res;
}

// Works realisation by realisation on a plain contiguous stack, with no selection or scaling
// exponent, and returns the fluxes in the same layout.
std::vector<double> flux_du_champ(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                                  std::size_t n_realisations, double H, double dx) {
  const std::size_t n = ny * nx;
  std::vector<double> flux(n * n_realisations);
  // H is passed negated, so that the integration undoes a scaling of exponent H.
  const demande_integration integration{-H, dx, false};
  for (std::size_t r = 0; r < n_realisations; ++r) {
    double* f = flux.data() + r * n;
    integrer(portee, champ + r * n, ny, nx, integration, f);
    for (std::size_t k = 0; k < n; ++k) f[k] = std::fabs(f[k]);
  }
  return flux;
}

}  // namespace cascade
