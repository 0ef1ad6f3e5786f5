// Cost of a window of a law 1 disc simulation (r_min = dx = 1/512, density 1): against
// the window's side on a 2049 × 2049 domain, and against the domain's side for a
// 128 × 128 window; the window of the whole grid is the whole call's work. The
// counters give the draws' share (candidates, angles, pairs) and the field's share of
// each call. Second argument: threads (0 is the plain path).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fenetre/fenetre.h"
#include "parallele/parallele.h"
#include "tirages/loi.h"
#include "tirages/motifs.h"

using namespace cascade;

namespace {

constexpr double r_min = 1.0 / 512;
constexpr double dx = 1.0 / 512;

// The settings of a run on fils threads (0: the plain path), with the vector forms
// CASCADE_SIMD allows.
reglage_calcul regler(int64_t fils) {
  return {reglage_fils{fils == 0 ? 1 : static_cast<int32_t>(fils),
                       fils == 0 ? chemin_calcul::simple : chemin_calcul::parallele, nullptr},
          plafond_permis(lire_reglage_simd().plafond)};
}

// The request of a disc simulation of [0, cote] × [0, cote].
parametres_simulation requete(double cote) {
  parametres_simulation p;
  p.x_max = p.y_max = cote;
  p.r_min = r_min;
  p.dx = dx;
  p.c = 1.0 / (r_min * r_min) - 1.0;
  p.nx = p.ny = static_cast<int32_t>(cote / dx) + 1;
  p.loi = loi{type_de_loi::log_normale, 0.0, 0.1, 1.0};
  p.L = normalisation(p.loi).L;
  p.motif = motif_impulsion::disque;
  p.code_noyau = code_noyau_de(p.motif, 0);
  p.N = static_cast<int32_t>(candidats_simulation(p.loi.densite, p.c, cote, cote));
  return p;
}

void mesurer(benchmark::State& etat, const reglage_calcul& reglage, const parametres_simulation& p,
             int32_t cote_fenetre) {
  portee_appel portee(reglage);
  const int32_t i0 = (p.nx - cote_fenetre) / 2;
  const fenetre_grille f{i0, i0, cote_fenetre, cote_fenetre};
  formes_simulation formes;
  preparer_formes(p, formes);
  std::vector<double> Qr(static_cast<std::size_t>(cote_fenetre) * cote_fenetre);
  double tirages_s = 0.0, champ_s = 0.0, impulsions = 0.0;
  for (auto _ : etat) {
    const auto t0 = std::chrono::steady_clock::now();
    tirages_fenetre t;
    tirer_fenetre(portee, p, 12345u, f, t);
    const auto t1 = std::chrono::steady_clock::now();
    champ_fenetre(portee, p, formes, f, t, Qr.data());
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Qr.data());
    tirages_s += std::chrono::duration<double>(t1 - t0).count();
    champ_s += std::chrono::duration<double>(t2 - t1).count();
    impulsions = static_cast<double>(t.tirages.size());
  }
  const double n = static_cast<double>(etat.iterations());
  etat.counters["tirages_ms"] = 1e3 * tirages_s / n;
  etat.counters["champ_ms"] = 1e3 * champ_s / n;
  etat.counters["candidats"] = static_cast<double>(p.N);
  etat.counters["impulsions"] = impulsions;
}

void fenetre_selon_cote(benchmark::State& etat) {
  const parametres_simulation p = requete(4.0);
  mesurer(etat, regler(etat.range(1)), p, std::min(static_cast<int32_t>(etat.range(0)), p.nx));
}

void fenetre_selon_domaine(benchmark::State& etat) {
  mesurer(etat, regler(etat.range(1)), requete(static_cast<double>(etat.range(0))), 128);
}

}  // namespace

BENCHMARK(fenetre_selon_cote)
    ->ArgsProduct({{16, 128, 512, 2049}, {0, 4}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fenetre_selon_domaine)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 4}})
    ->Unit(benchmark::kMillisecond);
