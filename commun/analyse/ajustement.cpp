#include "analyse/ajustement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyse/moindres_carres.h"
#include "analyse/statistiques.h"
#include "lois/lois.h"

namespace cascade {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infini = std::numeric_limits<double>::infinity();

// The fit's view of the parameters: which of [a, b, densite] are free, and the full
// triple from the free values.
struct espace_parametres {
  type_de_loi type_loi;
  std::array<double, 3> base;  // the held values (and the starting ones of the free)
  std::vector<int> libres;     // indices into [a, b, densite]
  // When set, a follows b as -b/2 and is absent from libres.
  bool mu_lie;
  bornes_parametres bornes;

  // The tie comes last because it needs the b just written. With libres = {1, 2}, theta = {0.2, 3}
  // and mu_lie set, the triple is [-0.1, 0.2, 3].
  std::array<double, 3> complets(const std::vector<double>& theta) const {
    std::array<double, 3> p = base;
    for (std::size_t k = 0; k < libres.size(); ++k) p[libres[k]] = theta[k];
    if (mu_lie) p[0] = -p[1] / 2.0;
    return p;
  }
};

// The whitened residuals at the orders kept: L^-1 (K_est - Kn), L the Cholesky factor
// of the covariance of K_est at those orders, or (K_est - Kn)/erreur without one.
struct probleme {
  const modele_cascade* modele;
  const espace_parametres* espace;
  std::vector<double> q, K, e;
  std::vector<double> L;  // n x n lower triangular, empty: the orders taken as independent

  bool residus(const std::vector<double>& theta, std::vector<double>& r) const {
    const std::array<double, 3> p = espace->complets(theta);
    const std::size_t n = q.size();
    r.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (L.empty()) {
        r[i] = (K[i] - K_normalise_de(*modele, p, q[i])) / e[i];
      } else {
        double v = K[i] - K_normalise_de(*modele, p, q[i]);
        for (std::size_t j = 0; j < i; ++j) v -= L[i * n + j] * r[j];
        r[i] = v / L[i * n + i];
      }
      if (!std::isfinite(r[i])) return false;
    }
    return true;
  }
  // The solver's view: the residuals of the free parameters within their bounds. It
  // refers to this problem, which must outlive it.
  probleme_moindres_carres solveur() const {
    probleme_moindres_carres s;
    s.n_residus = q.size();
    for (int k : espace->libres) {
      s.bas.push_back(espace->bornes.bas[k]);
      s.haut.push_back(espace->bornes.haut[k]);
    }
    s.residus = [this](const std::vector<double>& theta, std::vector<double>& r) { return residus(theta, r); };
    return s;
  }
  double chi2(const std::vector<double>& theta) const { return solveur().chi2(theta); }
};

// Kn at densite 1 over the orders: the shape that densite scales.
bool forme_unitaire(const probleme& pb, const std::array<double, 3>& p, std::vector<double>& h) {
  std::array<double, 3> u = p;
  u[2] = 1.0;
  h.resize(pb.q.size());
  for (std::size_t i = 0; i < pb.q.size(); ++i) {
    h[i] = K_normalise_de(*pb.modele, u, pb.q[i]);
    if (!std::isfinite(h[i])) return false;
  }
  return true;
}

// Both ends are included, so n must be at least 2, and the logarithmic form needs positive ends.
// From 1e-4 to 10 in 41 nodes, each is 10^(1/8) times the one before.
std::vector<double> grille(double bas, double haut, int n, bool logarithmique) {
  std::vector<double> g;
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / (n - 1);
    g.push_back(logarithmique ? bas * std::pow(haut / bas, t) : bas + t * (haut - bas));
  }
  return g;
}

// The start: every grid node of the law's free shape parameters, densite (when free)
// solved for by weighted least squares at each, the best chi² kept.
std::vector<double> depart(const probleme& pb) {
  const espace_parametres& es = *pb.espace;
  std::vector<std::vector<double>> axes;
  std::vector<int> indices;
  bool densite_libre = false;
  for (int k : es.libres) {
    if (k == 2) {
      densite_libre = true;
      continue;
    }
    indices.push_back(k);
    const axe_depart& x = description_de_loi(es.type_loi)->axes[k];
    axes.push_back(grille(x.bas, x.haut, x.n, x.logarithmique));
  }
  std::vector<double> meilleur;
  double chi2_meilleur = infini;
  std::vector<std::size_t> position(axes.size(), 0);
  std::vector<double> h;
  for (;;) {
    std::array<double, 3> p = es.base;
    for (std::size_t a = 0; a < axes.size(); ++a) p[indices[a]] = axes[a][position[a]];
    if (es.mu_lie) p[0] = -p[1] / 2.0;
    if (densite_libre && forme_unitaire(pb, p, h)) {
      double num = 0.0, den = 0.0;
      for (std::size_t i = 0; i < h.size(); ++i) {
        const double w = 1.0 / (pb.e[i] * pb.e[i]);
        num += w * pb.K[i] * h[i];
        den += w * h[i] * h[i];
      }
      p[2] = borner(den > 0.0 ? num / den : 1.0, es.bornes.bas[2], es.bornes.haut[2]);
    }
    std::vector<double> theta;
    for (int k : es.libres) theta.push_back(p[k]);
    const double c = pb.chi2(theta);
    if (c < chi2_meilleur || meilleur.empty()) {
      chi2_meilleur = c;
      meilleur = theta;
    }
    std::size_t a = 0;
    for (; a < axes.size(); ++a) {
      if (++position[a] < axes[a].size()) break;
      position[a] = 0;
    }
    if (a == axes.size()) break;
  }
  return meilleur;
}

// indices must come in empty. It receives the position of each kept order in the request, through
// which the caller reaches K, erreur_K and the replicates. A NaN error fails the test for a
// positive value and is dropped too.
std::vector<double> ordres_utilisables(const demande_ajustement& d, std::vector<std::size_t>& indices) {
  std::vector<double> q;
  for (std::size_t i = 0; i < d.ordres.size(); ++i) {
    if (d.ordres[i] == 0.0 || d.ordres[i] == 1.0) continue;
    if (!std::isfinite(d.K[i]) || !(d.erreur_K[i] > 0.0) || !std::isfinite(d.erreur_K[i])) continue;
    q.push_back(d.ordres[i]);
    indices.push_back(i);
  }
  return q;
}

}  // namespace

// Without this fill the array would hold indeterminate values, which ajuster_loi would take for
// held parameters.
demande_ajustement::demande_ajustement() { fixes.fill(nan); }

bornes_parametres bornes_loi(type_de_loi type_loi) {
  const description_loi& d = *description_de_loi(type_loi);
  return {{d.bas[0], d.bas[1], d.bas[2]}, {d.haut[0], d.haut[1], d.haut[2]}};
}

// Works on a copy, so one model serves all evaluations. prepare is cleared because the copy's
// parameters have just changed.
double K_normalise_de(const modele_cascade& m, const std::array<double, 3>& p, double q) {
  modele_cascade c = m;
  c.l.a = p[0];
  c.l.b = p[1];
  c.l.densite = p[2];
  c.prepare = false;
  return K_normalise(c, q);
}

double quantile_hotelling_reduit(int32_t ddl, double nu) {
  const double d = ddl, d2 = nu - d + 1.0;
  if (ddl < 1) return nan;
  if (!(d2 >= 1.0)) return quantile_chi2_reduit(ddl);
  return nu / d2 * quantile_fisher(0.99, d, d2);
}

// Cubes a shifted and scaled normal quantile. For nu = 10, v is 0.0222 and t about 1.3246, which
// gives 2.324.
double quantile_chi2_reduit(int32_t nu) {
  if (nu < 1) return nan;
  constexpr double z = 2.3263478740408408;  // the standard normal's 0.99 quantile
  const double v = 2.0 / (9.0 * nu);
  const double t = 1.0 - v + z * std::sqrt(v);
  return t * t * t;
}

namespace {

// The fit's model: the law's type and the pulse shape, its area computed once.
modele_cascade modele_de(const demande_ajustement& d) {
  modele_cascade modele;
  modele.l.type_loi = d.type_loi;
  modele.forme = d.forme;
  modele.aire = aire_empreinte(d.forme);
  if (profil_condense(d.forme)) modele.regle = regle_de_profil(d.forme);
  return modele;
}

// Which parameters are free, which held and at what, law 1's mu tied or not.
espace_parametres espace_de(const demande_ajustement& d) {
  espace_parametres es;
  es.type_loi = d.type_loi;
  es.bornes = bornes_loi(d.type_loi);
  const description_loi& dl = *description_de_loi(d.type_loi);
  es.mu_lie = dl.mu_lie && std::isnan(d.fixes[0]) && !d.mu_libre;
  // Starting values of the free parameters, replaced by the grid's.
  es.base = {dl.depart[0], dl.depart[1], dl.depart[2]};
  for (int k = 0; k < 3; ++k) {
    if (!dl.b_lu && k == 1) continue;  // b unused: 0
    if (!std::isnan(d.fixes[k])) es.base[k] = d.fixes[k];
    else if (!(k == 0 && es.mu_lie)) es.libres.push_back(k);
  }
  if (es.mu_lie) es.base[0] = -es.base[1] / 2.0;
  return es;
}

// The whitening of n orders by the Cholesky factor of an estimate C of K's covariance
// across them, estimated with nu degrees of freedom. It is shrunk toward its diagonal
// (the off-diagonal terms times 1 - retrait) when the draws are too few to estimate it
// (nu < n + 2: retrait at least (n + 2 - nu)/(n + 2)) or when it is near-singular (a
// Cholesky pivot below 1e-10 of its diagonal term: retrait raised by steps of 0.05 until
// it passes; 1 is the diagonal, always accepted).
struct blanchiment {
  std::vector<double> L;
  double retrait = nan;
};

blanchiment blanchir_covariance(const std::vector<double>& C, std::size_t n, double nu) {
  blanchiment b;
  const double n_plus = static_cast<double>(n) + 2.0;
  const double minimum = nu >= n_plus ? 0.0 : (n_plus - nu) / n_plus;
  for (int pas = 0;; ++pas) {
    const double retrait = std::min(1.0, minimum + 0.05 * pas);
    std::vector<double> S = C;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if (i != j) S[i * n + j] *= 1.0 - retrait;
    if (cholesky(S, n, 1e-10) || retrait >= 1.0) {
      b.L = S;
      b.retrait = retrait;
      return b;
    }
  }
}

// The values of each vector at indices.
std::vector<std::vector<double>> aux_indices(const std::vector<std::vector<double>>& vecteurs,
                                             const std::vector<std::size_t>& indices) {
  std::vector<std::vector<double>> choisis;
  for (const std::vector<double>& K : vecteurs) {
    std::vector<double> v;
    for (std::size_t i : indices) v.push_back(K[i]);
    choisis.push_back(v);
  }
  return choisis;
}

// The whitening of the orders of indices by the jackknife covariance of K (nu = M - 1
// for M replicates). Empty without three replicates or when the generalised fit is not
// asked for.
blanchiment blanchir(const demande_ajustement& d, const std::vector<std::size_t>& indices) {
  if (!d.moindres_carres_generalises || d.K_repliques.size() < 3) return {};
  const std::vector<double> C = covariance_jackknife(aux_indices(d.K_repliques, indices));
  return blanchir_covariance(C, indices.size(), static_cast<double>(d.K_repliques.size()) - 1.0);
}

// The fit on the usable orders below min(qD, qs) of the fitted law, made again until
// that set no longer changes (at most five rounds). pb ends holding the orders of the
// last fit, indices their places in d.ordres, theta its free parameters; res gets qD
// and qs. false (res.refus set) when too few orders remain for the free parameters.
bool ajuster_sous_q_critique(const demande_ajustement& d, probleme& pb, std::vector<double>& theta,
                             std::vector<std::size_t>& indices, resultat_ajustement& res) {
  std::vector<std::size_t> indices_tous;
  const std::vector<double> q_tous = ordres_utilisables(d, indices_tous);
  std::vector<bool> garde(q_tous.size(), true);
  for (int tour = 0; tour < 5; ++tour) {
    pb.q.clear();
    pb.K.clear();
    pb.e.clear();
    indices.clear();
    for (std::size_t i = 0; i < q_tous.size(); ++i)
      if (garde[i]) {
        pb.q.push_back(q_tous[i]);
        pb.K.push_back(d.K[indices_tous[i]]);
        pb.e.push_back(d.erreur_K[indices_tous[i]]);
        indices.push_back(indices_tous[i]);
      }
    if (pb.q.size() < pb.espace->libres.size() || pb.q.empty()) {
      res.refus = message_trop_peu_d_ordres;
      return false;
    }
    theta = levenberg_marquardt(pb.solveur(), depart(pb));
    const std::array<double, 3> p = pb.espace->complets(theta);
    modele_cascade m = *pb.modele;
    m.l.a = p[0];
    m.l.b = p[1];
    m.l.densite = p[2];
    res.qD = q_divergence(m);
    res.qs = q_echantillonnage(m, d.r_min, d.n_echantillons);
    const double limite = std::min(res.qD, res.qs);
    std::vector<bool> nouveau(q_tous.size());
    for (std::size_t i = 0; i < q_tous.size(); ++i) nouveau[i] = !(q_tous[i] >= limite);
    if (nouveau == garde) break;
    garde = nouveau;
  }
  return true;
}

// The fitted parameters, the orders with their estimated and fitted K, and the quality.
void decrire_ajustement(const demande_ajustement& d, const probleme& pb, const std::vector<double>& theta,
                        const std::vector<std::size_t>& indices, resultat_ajustement& res) {
  res.parametres = pb.espace->complets(theta);
  const std::size_t n = pb.q.size(), p = theta.size();
  for (std::size_t i = 0; i < n; ++i) {
    res.ordres.push_back(pb.q[i]);
    res.K_estime.push_back(pb.K[i]);
    res.erreur_K.push_back(pb.e[i]);
    res.K_ajuste.push_back(K_normalise_de(*pb.modele, res.parametres, pb.q[i]));
  }
  const double chi2 = pb.chi2(theta);
  res.ddl = static_cast<int32_t>(n) - static_cast<int32_t>(p);
  res.residu = res.ddl > 0 ? chi2 / res.ddl : nan;
  res.seuil_residu = quantile_chi2_reduit(res.ddl);
  res.retrait_covariance = nan;
  // The test of the fit: the generalised least squares on the same orders, whose
  // minimum follows Hotelling's distribution, from the fit's parameters and from its own
  // grid start (the lower of the two minima).
  const blanchiment b = blanchir(d, indices);
  if (!b.L.empty() && res.ddl > 0) {
    probleme generalise = pb;
    generalise.L = b.L;
    const double depuis_ajustement = generalise.chi2(levenberg_marquardt(generalise.solveur(), theta));
    const double depuis_grille = generalise.chi2(levenberg_marquardt(generalise.solveur(), depart(generalise)));
    res.residu = std::min(depuis_ajustement, depuis_grille) / res.ddl;
    res.seuil_residu = quantile_hotelling_reduit(res.ddl, static_cast<double>(d.K_repliques.size()) - 1.0);
    res.retrait_covariance = b.retrait;
  }
  res.mediocre = res.ddl > 0 && res.residu > res.seuil_residu;
}

// The free parameters off their bounds (indices into theta); those on a bound are
// marked in res with a NaN error, the held ones get 0.
std::vector<std::size_t> parametres_interieurs(const espace_parametres& es, const std::vector<double>& theta,
                                               resultat_ajustement& res) {
  res.erreurs.fill(0.0);
  std::vector<std::size_t> interieurs;
  for (std::size_t a = 0; a < theta.size(); ++a) {
    const int k = es.libres[a];
    const bool borne = theta[a] <= es.bornes.bas[k] || theta[a] >= es.bornes.haut[k];
    res.sur_borne[k] = borne;
    if (borne) res.erreurs[k] = nan;
    else interieurs.push_back(a);
  }
  return interieurs;
}

// The jackknife's covariance over the realisations (pi x pi) of the parameters
// interieurs: each replicate's K fitted from theta on the orders of pb.
std::vector<double> covariance_des_parametres(const demande_ajustement& d, const probleme& pb,
                                              const std::vector<double>& theta,
                                              const std::vector<std::size_t>& indices,
                                              const std::vector<std::size_t>& interieurs) {
  const std::size_t n = pb.q.size(), pi = interieurs.size();
  std::vector<std::vector<double>> repliques;
  for (const std::vector<double>& K : d.K_repliques) {
    probleme r_pb = pb;
    for (std::size_t i = 0; i < n; ++i) r_pb.K[i] = K[indices[i]];
    const std::vector<double> t = levenberg_marquardt(r_pb.solveur(), theta);
    std::vector<double> v(pi);
    for (std::size_t a = 0; a < pi; ++a) v[a] = t[interieurs[a]];
    repliques.push_back(v);
  }
  return cascade::covariance_jackknife(repliques);
}

// The errors of the parameters interieurs: the jackknife's with three replicates or
// more, else (J'WJ)^-1; infinite (non_identifiable) when the normal matrix is singular.
void estimer_erreurs(const demande_ajustement& d, const probleme& pb, const std::vector<double>& theta,
                     const std::vector<std::size_t>& indices, const std::vector<std::size_t>& interieurs,
                     resultat_ajustement& res) {
  const std::size_t pi = interieurs.size();
  if (pi == 0) return;
  const std::size_t n = pb.q.size(), p = theta.size();
  const espace_parametres& es = *pb.espace;
  const auto infinies = [&] {
    res.non_identifiable = true;
    for (std::size_t a : interieurs) res.erreurs[es.libres[a]] = infini;
  };
  std::vector<double> J;
  if (!jacobien(pb.solveur(), theta, J)) {
    infinies();
    return;
  }
  std::vector<double> Ji(n * pi), r(n, 0.0), A, g;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < pi; ++a) Ji[i * pi + a] = J[i * p + interieurs[a]];
  normales(Ji, r, n, pi, A, g);
  std::vector<double> C;
  if (d.K_repliques.size() >= 3) {
    C = covariance_des_parametres(d, pb, theta, indices, interieurs);
    // The normal matrix still tells whether the orders separate the parameters.
    std::vector<double> unite(pi, 1.0);
    if (!resoudre(A, unite, pi)) {
      infinies();
      return;
    }
  } else if (!inverser_normales(A, pi, C)) {
    infinies();
    return;
  }
  for (std::size_t a = 0; a < pi; ++a)
    res.erreurs[es.libres[interieurs[a]]] = std::sqrt(std::max(C[a * pi + a], 0.0));
  // Whether the orders tell the parameters apart is the model's own geometry: the
  // correlations of (J'WJ)^-1, whatever the errors' estimate.
  std::vector<double> F;
  if (!inverser_normales(A, pi, F)) return;
  for (std::size_t a = 0; a < pi; ++a)
    for (std::size_t b = a + 1; b < pi; ++b) {
      const double r = F[a * pi + b] / std::sqrt(F[a * pi + a] * F[b * pi + b]);
      if (std::fabs(r) > std::fabs(res.correlation)) {
        res.correlation = r;
        res.paire_correlee = {es.libres[interieurs[a]], es.libres[interieurs[b]]};
      }
    }
}

// The degeneracies of the fit: errors beyond the values of positive parameters, and
// the fitted law checked as simuler_cascade checks a simulation of the domain.
void examiner_degenerescence(const demande_ajustement& d, const espace_parametres& es,
                             resultat_ajustement& res) {
  marquer_erreurs_excessives(d, res);
  loi l;
  l.type_loi = d.type_loi;
  l.a = res.parametres[0];
  l.b = res.parametres[1];
  l.densite = res.parametres[2];
  res.refus_simulation = refus_parametres_loi(l);
  if (res.refus_simulation == nullptr) res.refus_simulation = refus_parametres_non_finis(l);
  if (res.refus_simulation != nullptr || !(d.x_max > 0.0 && d.y_max > 0.0 && d.r_min > 0.0)) return;
  const double c = 1.0 / (d.r_min * d.r_min) - 1.0;
  // The count is affine in the density: the largest density below the limit.
  const double par_densite = candidats_simulation(1.0, c, d.x_max, d.y_max) - 0.5;
  res.densite_simulable = (candidats_simulation_max - 0.5) / par_densite;
  if (!(candidats_simulation(l.densite, c, d.x_max, d.y_max) < candidats_simulation_max))
    res.refus_simulation = message_trop_de_candidats;
}

}  // namespace

void tester_contre_bootstrap(const demande_ajustement& d, const std::vector<std::vector<double>>& K_bootstrap,
                             resultat_ajustement& res) {
  const std::size_t n = res.ordres.size();
  if (res.refus != nullptr || res.ddl < 1) return;
  // The places of the fitted orders among the request's.
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < d.ordres.size(); ++j)
      if (d.ordres[j] == res.ordres[i] && d.K[j] == res.K_estime[i]) {
        indices.push_back(j);
        break;
      }
  if (indices.size() != n) return;
  std::vector<std::vector<double>> tirages;
  for (const std::vector<double>& v : aux_indices(K_bootstrap, indices))
    if (std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) tirages.push_back(v);
  if (tirages.size() < 2) return;
  std::vector<double> moyenne;
  std::vector<double> C = covariance_echantillon(tirages, moyenne);
  const double B = static_cast<double>(tirages.size());
  // The observation's departure from the replicates' mean also carries that mean's noise.
  for (double& c : C) c *= 1.0 + 1.0 / B;
  const blanchiment b = blanchir_covariance(C, n, B - 1.0);
  const modele_cascade modele = modele_de(d);
  const espace_parametres es = espace_de(d);
  probleme pb{&modele, &es, res.ordres, {}, res.erreur_K, b.L};
  // The observation less the estimator's bias at the fitted law, as the replicates show it.
  for (std::size_t i = 0; i < n; ++i) pb.K.push_back(res.K_estime[i] - (moyenne[i] - res.K_ajuste[i]));
  std::vector<double> theta;
  for (int k : es.libres) theta.push_back(res.parametres[k]);
  res.residu = pb.chi2(levenberg_marquardt(pb.solveur(), theta)) / res.ddl;
  res.seuil_residu = quantile_hotelling_reduit(res.ddl, B - 1.0);
  res.retrait_covariance = b.retrait;
  res.mediocre = !(res.residu <= res.seuil_residu);
}

void marquer_erreurs_excessives(const demande_ajustement& d, resultat_ajustement& res) {
  const espace_parametres es = espace_de(d);
  for (int k : es.libres)
    res.erreur_excessive[k] = es.bornes.bas[k] >= 0.0 && std::isfinite(res.erreurs[k]) &&
                              res.erreurs[k] > std::fabs(res.parametres[k]);
}

resultat_ajustement ajuster_loi(const demande_ajustement& d) {
  resultat_ajustement res;
  const modele_cascade modele = modele_de(d);
  const espace_parametres es = espace_de(d);
  probleme pb{&modele, &es, {}, {}, {}};
  std::vector<double> theta;
  std::vector<std::size_t> indices;
  if (!ajuster_sous_q_critique(d, pb, theta, indices, res)) return res;
  decrire_ajustement(d, pb, theta, indices, res);
  const std::vector<std::size_t> interieurs = parametres_interieurs(es, theta, res);
  estimer_erreurs(d, pb, theta, indices, interieurs, res);
  examiner_degenerescence(d, es, res);
  return res;
}

}  // namespace cascade
