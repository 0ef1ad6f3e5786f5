/*
 * Replays a fitted law to measure how far its parameters scatter. The request is rebuilt as
 * simulation inputs and validated, then bounded in pulses and memory, before anything is drawn.
 * Each replicate then fills one shared stack in parallel, and the stack is analysed and refitted
 * before the next replicate overwrites it. The parameters that come back are sorted one by one to
 * give errors and medians. A refusal returns early with its message and no replicate run.
 */
#include "analyse/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "alea/alea.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "parallele/parallele.h"
#include "simulation/simulation.h"
#include "tirages/positions.h"
#include "tirages/tirage.h"

namespace cascade {
namespace {

// Wraps n doubles as a 1 x n row without copying them, so v must outlive the view.
hote::vue_entree vue_reels(const double* v, std::size_t n) {
  hote::vue_entree e;
  e.classe = hote::classe_element::reel_double;
  e.lignes = 1;
  e.colonnes = n;
  e.dimensions[0] = 1;
  e.dimensions[1] = n;
  e.donnees = v;
  return e;
}

// The fit of one replicate: K of its stack, fitted as the observation's.
bool ajuster_replique(portee_appel& portee, const std::vector<double>& pile, const demande_bootstrap& b, const demande_analyse& analyse,
                      demande_ajustement a, std::array<double, 3>& parametres, std::vector<double>& K) {
  // The request a is taken by value, so replacing its K, errors and replicates leaves the caller's
  // observation intact for the next replicate. A stack with no positive value anywhere has nothing
  // to analyse and counts as a failure.
  const examen_pile examen = examiner_pile(pile.data(), b.ny, b.nx, b.n_champs);
  if (examen.retenues.empty()) return false;
  const pile_champs champs{pile.data(), b.ny, b.nx, examen.retenues.size(), examen.retenues.data(), examen.exposant};
  const resultat_moments m = analyser_moments(portee, champs, analyse);
  a.K = m.K.K;
  a.erreur_K = m.K.erreur_K;
  a.K_repliques.clear();
  // The K_sans of two fields are not passed on: the jackknife starts at three realisations.
  if (champs.n_realisations >= 3) a.K_repliques = m.K.K_sans;
  const resultat_ajustement r = ajuster_loi(a);
  if (r.refus != nullptr) return false;
  parametres = r.parametres;
  K = m.K.K;
  return true;
}

}  // namespace

// With 101 values and p = 0.1587 the position is 15.87, so the result lies 87 % of the way from
// v[15] to v[16]. At p = 1 there is no next value and the last one is returned.
double quantile_trie(const std::vector<double>& v, double p) {
  const double position = p * (static_cast<double>(v.size()) - 1.0);
  const std::size_t i = static_cast<std::size_t>(position);
  if (i + 1 >= v.size()) return v.back();
  const double f = position - static_cast<double>(i);
  return v[i] + f * (v[i + 1] - v[i]);
}

resultat_bootstrap bootstrap_parametrique(portee_appel& portee, const demande_bootstrap& b,
                                          const demande_analyse& analyse_obs,
                                          const demande_ajustement& ajustement,
                                          const std::array<double, 3>& parametres) {
  resultat_bootstrap res;
  // The simulation's request, checked as simuler_cascade checks it. The sides are
  // widened by a billionth of a step so that the grid has the observation's nodes.
  const double dx = analyse_obs.dx;
  const double x_max = (static_cast<double>(b.nx) - 1.0 + 1e-9) * dx;
  const double y_max = (static_cast<double>(b.ny) - 1.0 + 1e-9) * dx;
  const double r_min = ajustement.r_min, type_loi = static_cast<double>(ajustement.type_loi);
  // The views point at the locals above and at parametres, which therefore have to stay alive
  // until the validation has filled p.
  const hote::vue_entree entrees[9] = {vue_reels(&x_max, 1), vue_reels(&y_max, 1), vue_reels(&r_min, 1),
                                       vue_reels(&dx, 1), vue_reels(&type_loi, 1),
                                       vue_reels(parametres.data(), 3), b.motif, b.angle, b.forme};
  parametres_simulation p;
  res.refus = valider_entrees_simulation(b.avec_forme ? 9 : 8, entrees, p, "Il faut neuf arguments en entree !");
  if (res.refus != nullptr) return res;
  const std::size_t noeuds = b.ny * b.nx;
  // The copy into the stack below relies on this equality: a field of another size would not fit
  // its slot.
  if (static_cast<std::size_t>(p.nx) != b.nx || static_cast<std::size_t>(p.ny) != b.ny) {
    res.refus = message_memoire;  // cannot happen for a grid the analysis read
    return res;
  }
  // The stack, and for each field drawn at once its field, pulses and draws (at most
  // its candidates); beyond candidats_bootstrap_max candidates a field is not drawn.
  if (!(static_cast<double>(p.N) <= candidats_bootstrap_max)) {
    // Written as a negated <= so that a NaN count would be refused too.
    res.refus = message_trop_de_candidats_bootstrap;
    return res;
  }
  // The product is taken in double, where it cannot wrap. For example 2^20 candidates, 16 fields
  // and 200 replicates make about 3.36e9, above 2^31, and are refused.
  if (b.par_defaut && !(static_cast<double>(p.N) * static_cast<double>(b.n_champs) * b.n_repliques <=
                        candidats_bootstrap_defaut_max)) {
    res.refus = message_bootstrap_defaut_trop_cher;
    return res;
  }
  // No more fields are in flight than there are threads or fields, which bounds the working memory
  // counted below.
  const std::size_t en_parallele =
      std::min<std::size_t>(b.n_champs, static_cast<std::size_t>(std::max(1, portee.reglage.fils.n_fils)));
  besoin_memoire besoin;
  besoin.ajouter(noeuds * b.n_champs, sizeof(double));
  besoin.ajouter(en_parallele * static_cast<std::uint64_t>(p.N), sizeof(position_tiree) + sizeof(tirage));
  besoin.ajouter(en_parallele * noeuds, sizeof(double));
  if (!memoire_suffisante(besoin)) {
    res.refus = message_memoire;
    return res;
  }
  demande_analyse analyse = analyse_obs;
  // Only K is used from a replicate, so the class histograms are skipped.
  analyse.distributions = false;
  std::vector<std::array<double, 3>> tires;
  std::vector<double> pile(noeuds * b.n_champs);
  for (int32_t r = 0; r < b.n_repliques; ++r) {
    pour_chaque_tache(portee, static_cast<int32_t>(b.n_champs), [&](int32_t m) {
      generateur alea;
      // The seed depends on r and m alone, not on the thread that runs the task. With 4 fields per
      // replicate, field 3 of replicate 2 gets graine + 11; the unsigned sum wraps modulo 2^32.
      rand_init(alea, b.graine + static_cast<uint32_t>(r) * static_cast<uint32_t>(b.n_champs) +
                          static_cast<uint32_t>(m));
      std::vector<double> Qr;
      simuler_champ(portee, alea, p, Qr);
      std::copy(Qr.begin(), Qr.end(), pile.begin() + static_cast<std::ptrdiff_t>(noeuds * static_cast<std::size_t>(m)));
    });
    std::array<double, 3> t{};
    std::vector<double> K;
    // A failed replicate is dropped from both lists together, so tires[i] and res.K[i] describe
    // the same replicate.
    if (ajuster_replique(portee, pile, b, analyse, ajustement, t, K)) {
      tires.push_back(t);
      res.K.push_back(K);
    }
  }
  res.reussies = static_cast<int32_t>(tires.size());
  for (int k = 0; k < 3; ++k) {
    // No spread can be read from fewer than two fits: the error becomes NaN and the median keeps
    // its initial 0.
    if (tires.size() < 2) {
      res.erreurs[k] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // Each parameter is sorted in its own copy, which keeps the triples in tires whole for the
    // next k.
    std::vector<double> v;
    for (const auto& t : tires) v.push_back(t[k]);
    std::sort(v.begin(), v.end());
    res.erreurs[k] = (quantile_trie(v, quantile_haut) - quantile_trie(v, quantile_bas)) / 2.0;
    res.medianes[k] = quantile_trie(v, 0.5);
  }
  return res;
}

}  // namespace cascade
