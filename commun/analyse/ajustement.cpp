#include "analyse/ajustement.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  bool mu_lie;
  bornes_parametres bornes;

  std::array<double, 3> complets(const std::vector<double>& theta) const {
    std::array<double, 3> p = base;
    for (std::size_t k = 0; k < libres.size(); ++k) p[libres[k]] = theta[k];
    if (mu_lie) p[0] = -p[1] / 2.0;
    return p;
  }
};

// The whitened residuals (K_est - Kn)/erreur at the orders kept.
struct probleme {
  const modele_cascade* modele;
  const espace_parametres* espace;
  std::vector<double> q, K, e;

  bool residus(const std::vector<double>& theta, std::vector<double>& r) const {
    const std::array<double, 3> p = espace->complets(theta);
    r.resize(q.size());
    for (std::size_t i = 0; i < q.size(); ++i) {
      r[i] = (K[i] - K_normalise_de(*modele, p, q[i])) / e[i];
      if (!std::isfinite(r[i])) return false;
    }
    return true;
  }
  double chi2(const std::vector<double>& theta) const {
    std::vector<double> r;
    if (!residus(theta, r)) return infini;
    double s = 0.0;
    for (double v : r) s += v * v;
    return s;
  }
};

double borner(double v, double bas, double haut) { return std::min(std::max(v, bas), haut); }

// The Jacobian of the residuals (n x p, row-major) by central differences, one-sided at
// a bound. false when the model is not finite around theta.
bool jacobien(const probleme& pb, const std::vector<double>& theta, std::vector<double>& J) {
  const std::size_t n = pb.q.size(), p = theta.size();
  J.assign(n * p, 0.0);
  std::vector<double> rp, rm;
  for (std::size_t j = 0; j < p; ++j) {
    const int k = pb.espace->libres[j];
    const double bas = pb.espace->bornes.bas[k], haut = pb.espace->bornes.haut[k];
    const double h = 1e-6 * std::max(std::fabs(theta[j]), 1e-3);
    std::vector<double> plus = theta, moins = theta;
    plus[j] = std::min(theta[j] + h, haut);
    moins[j] = std::max(theta[j] - h, bas);
    if (!pb.residus(plus, rp) || !pb.residus(moins, rm)) {
      // One side may leave the model's domain: take the other against theta.
      std::vector<double> r0;
      if (!pb.residus(theta, r0)) return false;
      if (pb.residus(plus, rp)) {
        rm = r0;
        moins[j] = theta[j];
      } else if (pb.residus(moins, rm)) {
        rp = r0;
        plus[j] = theta[j];
      } else {
        return false;
      }
    }
    const double pas = plus[j] - moins[j];
    if (!(pas > 0.0)) return false;
    for (std::size_t i = 0; i < n; ++i) J[i * p + j] = (rp[i] - rm[i]) / pas;
  }
  return true;
}

// Solves A x = b (p x p, row-major) by Gauss-Jordan with partial pivoting; false when a
// pivot falls below 1e-13 of the matrix's scale (A is scaled to unit diagonal first).
bool resoudre(std::vector<double> A, std::vector<double>& b, std::size_t p) {
  std::vector<double> s(p);
  for (std::size_t i = 0; i < p; ++i) {
    if (!(A[i * p + i] > 0.0)) return false;
    s[i] = 1.0 / std::sqrt(A[i * p + i]);
  }
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < p; ++j) A[i * p + j] *= s[i] * s[j];
    b[i] *= s[i];
  }
  for (std::size_t c = 0; c < p; ++c) {
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i < p; ++i)
      if (std::fabs(A[i * p + c]) > std::fabs(A[pivot * p + c])) pivot = i;
    if (!(std::fabs(A[pivot * p + c]) > 1e-13)) return false;
    for (std::size_t j = 0; j < p; ++j) std::swap(A[c * p + j], A[pivot * p + j]);
    std::swap(b[c], b[pivot]);
    for (std::size_t i = 0; i < p; ++i) {
      if (i == c) continue;
      const double f = A[i * p + c] / A[c * p + c];
      for (std::size_t j = 0; j < p; ++j) A[i * p + j] -= f * A[c * p + j];
      b[i] -= f * b[c];
    }
  }
  for (std::size_t i = 0; i < p; ++i) b[i] = b[i] / A[i * p + i] * s[i];
  return true;
}

// J'J and J'r of an n x p Jacobian.
void normales(const std::vector<double>& J, const std::vector<double>& r, std::size_t n, std::size_t p,
              std::vector<double>& A, std::vector<double>& g) {
  A.assign(p * p, 0.0);
  g.assign(p, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < p; ++a) {
      g[a] += J[i * p + a] * r[i];
      for (std::size_t b = 0; b < p; ++b) A[a * p + b] += J[i * p + a] * J[i * p + b];
    }
}

// Levenberg-Marquardt from theta, each step projected on the bounds.
std::vector<double> levenberg_marquardt(const probleme& pb, std::vector<double> theta) {
  const std::size_t n = pb.q.size(), p = theta.size();
  if (p == 0) return theta;
  double chi2 = pb.chi2(theta);
  double amortissement = 1e-3;
  std::vector<double> J, r, A, g;
  for (int iteration = 0; iteration < 500 && std::isfinite(chi2); ++iteration) {
    pb.residus(theta, r);
    if (!jacobien(pb, theta, J)) break;
    normales(J, r, n, p, A, g);
    bool progres = false;
    while (amortissement < 1e12) {
      std::vector<double> M = A, pas(p);
      for (std::size_t a = 0; a < p; ++a) {
        M[a * p + a] += amortissement * std::max(A[a * p + a], 1e-300);
        pas[a] = g[a];  // the Gauss-Newton step is -(J'J)^-1 J'r
      }
      if (!resoudre(M, pas, p)) {
        amortissement *= 10.0;
        continue;
      }
      std::vector<double> essai(p);
      bool bouge = false;
      for (std::size_t a = 0; a < p; ++a) {
        const int k = pb.espace->libres[a];
        essai[a] = borner(theta[a] - pas[a], pb.espace->bornes.bas[k], pb.espace->bornes.haut[k]);
        bouge = bouge || essai[a] != theta[a];
      }
      if (!bouge) break;
      const double chi2_essai = pb.chi2(essai);
      if (chi2_essai <= chi2) {
        double variation = 0.0;
        for (std::size_t a = 0; a < p; ++a)
          variation = std::max(variation, std::fabs(essai[a] - theta[a]) / std::max(std::fabs(theta[a]), 1e-12));
        const double gain = chi2 - chi2_essai;
        theta = essai;
        chi2 = chi2_essai;
        amortissement = std::max(amortissement / 10.0, 1e-12);
        progres = variation > 1e-14 && gain > 1e-30;
        break;
      }
      amortissement *= 10.0;
    }
    if (!progres) break;
  }
  return theta;
}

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

demande_ajustement::demande_ajustement() { fixes.fill(nan); }

bornes_parametres bornes_loi(type_de_loi type_loi) {
  const description_loi& d = *description_de_loi(type_loi);
  return {{d.bas[0], d.bas[1], d.bas[2]}, {d.haut[0], d.haut[1], d.haut[2]}};
}

double K_normalise_de(const modele_cascade& m, const std::array<double, 3>& p, double q) {
  modele_cascade c = m;
  c.l.a = p[0];
  c.l.b = p[1];
  c.l.densite = p[2];
  c.prepare = false;
  return K_normalise(c, q);
}

double quantile_chi2_reduit(int32_t nu) {
  if (nu < 1) return nan;
  constexpr double z = 2.3263478740408408;  // the standard normal's 0.99 quantile
  const double v = 2.0 / (9.0 * nu);
  const double t = 1.0 - v + z * std::sqrt(v);
  return t * t * t;
}

resultat_ajustement ajuster_loi(const demande_ajustement& d) {
  resultat_ajustement res;
  modele_cascade modele;
  modele.l.type_loi = d.type_loi;
  modele.forme = d.forme;
  modele.aire = aire_empreinte(d.forme);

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

  std::vector<std::size_t> indices_tous;
  const std::vector<double> q_tous = ordres_utilisables(d, indices_tous);
  std::vector<bool> garde(q_tous.size(), true);
  std::vector<double> theta;
  probleme pb{&modele, &es, {}, {}, {}};
  std::vector<std::size_t> indices;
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
    if (pb.q.size() < es.libres.size() || pb.q.empty()) {
      res.refus = message_trop_peu_d_ordres;
      return res;
    }
    theta = levenberg_marquardt(pb, depart(pb));
    const std::array<double, 3> p = es.complets(theta);
    modele_cascade m = modele;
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

  res.parametres = es.complets(theta);
  const std::size_t n = pb.q.size(), p = theta.size();
  for (std::size_t i = 0; i < n; ++i) {
    res.ordres.push_back(pb.q[i]);
    res.K_estime.push_back(pb.K[i]);
    res.erreur_K.push_back(pb.e[i]);
    res.K_ajuste.push_back(K_normalise_de(modele, res.parametres, pb.q[i]));
  }
  const double chi2 = pb.chi2(theta);
  res.ddl = static_cast<int32_t>(n) - static_cast<int32_t>(p);
  res.residu = res.ddl > 0 ? chi2 / res.ddl : nan;
  res.seuil_residu = quantile_chi2_reduit(res.ddl);
  res.mediocre = res.ddl > 0 && res.residu > res.seuil_residu;

  // Covariance over the parameters off their bounds.
  res.erreurs.fill(0.0);
  std::vector<std::size_t> interieurs;
  for (std::size_t a = 0; a < p; ++a) {
    const int k = es.libres[a];
    const bool borne = theta[a] <= es.bornes.bas[k] || theta[a] >= es.bornes.haut[k];
    res.sur_borne[k] = borne;
    if (borne) res.erreurs[k] = nan;
    else interieurs.push_back(a);
  }
  const std::size_t pi = interieurs.size();
  if (pi == 0) return res;
  std::vector<double> J;
  const auto infinies = [&] {
    res.non_identifiable = true;
    for (std::size_t a : interieurs) res.erreurs[es.libres[a]] = infini;
  };
  if (!jacobien(pb, theta, J)) {
    infinies();
    return res;
  }
  std::vector<double> Ji(n * pi), r(n, 0.0), A, g;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < pi; ++a) Ji[i * pi + a] = J[i * p + interieurs[a]];
  normales(Ji, r, n, pi, A, g);
  std::vector<double> C(pi * pi, 0.0);
  if (d.K_repliques.size() >= 3) {
    // The jackknife over the realisations, from the fit's parameters.
    const std::size_t M = d.K_repliques.size();
    std::vector<std::vector<double>> repliques;
    std::vector<double> moyenne(pi, 0.0);
    for (const std::vector<double>& K : d.K_repliques) {
      probleme r_pb = pb;
      for (std::size_t i = 0; i < n; ++i) r_pb.K[i] = K[indices[i]];
      const std::vector<double> t = levenberg_marquardt(r_pb, theta);
      std::vector<double> v(pi);
      for (std::size_t a = 0; a < pi; ++a) {
        v[a] = t[interieurs[a]];
        moyenne[a] += v[a] / static_cast<double>(M);
      }
      repliques.push_back(v);
    }
    for (const std::vector<double>& v : repliques)
      for (std::size_t a = 0; a < pi; ++a)
        for (std::size_t b = 0; b < pi; ++b)
          C[a * pi + b] += (v[a] - moyenne[a]) * (v[b] - moyenne[b]) * (static_cast<double>(M) - 1.0) / M;
    // The normal matrix still tells whether the orders separate the parameters.
    std::vector<double> unite(pi, 1.0);
    if (!resoudre(A, unite, pi)) {
      infinies();
      return res;
    }
  } else {
    for (std::size_t b = 0; b < pi; ++b) {
      std::vector<double> colonne(pi, 0.0);
      colonne[b] = 1.0;
      if (!resoudre(A, colonne, pi)) {
        infinies();
        return res;
      }
      for (std::size_t a = 0; a < pi; ++a) C[a * pi + b] = colonne[a];
    }
  }
  for (std::size_t a = 0; a < pi; ++a)
    res.erreurs[es.libres[interieurs[a]]] = std::sqrt(std::max(C[a * pi + a], 0.0));
  return res;
}

}  // namespace cascade
