// The analysis's 2-D transform, its spectrum, the double trace moments (7 eta) and the
// fractional integration on 4097 x 4097 fields (the spectrum transforms the first
// 4096 x 4096 nodes), threaded and on the plain path. Second argument: threads (0 is the plain path). Each threaded result is checked
// against the plain path's bytes once before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyse/fourier.h"
#include "analyse/integration.h"
#include "analyse/spectre.h"
#include "parallele/parallele.h"

using namespace cascade;

namespace {

constexpr std::size_t cote = 4097;

// The settings of a run on fils threads (0: the plain path), with the vector forms
// CASCADE_SIMD allows.
reglage_calcul regler(int64_t fils) {
  return {reglage_fils{fils == 0 ? 1 : static_cast<int32_t>(fils),
                       fils == 0 ? chemin_calcul::simple : chemin_calcul::parallele, nullptr},
          plafond_permis(lire_reglage_simd().plafond)};
}

// A positive field with structure at every scale, the same on every run.
const std::vector<double>& champ_essai() {
  static const std::vector<double> v = [] {
    std::vector<double> c(cote * cote);
    uint64_t x = 88172645463325252ull;
    for (double& e : c) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      e = 1.0 + static_cast<double>(x >> 11) * 0x1.0p-53;
    }
    return c;
  }();
  return v;
}

template <class Calcul>
void mesurer(benchmark::State& etat, Calcul&& calcul) {
  portee_appel simple(regler(0));
  const std::vector<double> attendu = calcul(simple);
  portee_appel portee(regler(etat.range(0)));
  const std::vector<double> fils = calcul(portee);
  if (std::memcmp(attendu.data(), fils.data(), attendu.size() * sizeof(double)) != 0) {
    etat.SkipWithError("threaded and plain results differ");
    return;
  }
  for (auto _ : etat) benchmark::DoNotOptimize(calcul(portee));
}

// The transform alone, on the first 4096 x 4096 nodes as the spectrum takes them.
void BM_transformee_4096(benchmark::State& etat) {
  const std::size_t n = cote - 1;
  std::vector<complexe> source(n * n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) source[i + j * n] = champ_essai()[i + j * cote];
  std::vector<complexe> simple(source), a(source);
  portee_appel portee_simple(regler(0));
  transformer_2d(portee_simple, simple.data(), n, n);
  portee_appel portee(regler(etat.range(0)));
  transformer_2d(portee, a.data(), n, n);
  if (std::memcmp(simple.data(), a.data(), a.size() * sizeof(complexe)) != 0) {
    etat.SkipWithError("threaded and plain transforms differ");
    return;
  }
  for (auto _ : etat) {
    etat.PauseTiming();
    std::copy(source.begin(), source.end(), a.begin());
    etat.ResumeTiming();
    transformer_2d(portee, a.data(), n, n);
  }
}

void BM_spectre(benchmark::State& etat) {
  mesurer(etat, [](portee_appel& portee) {
    const pile_champs p{champ_essai().data(), cote, cote, 1, nullptr, 0};
    return calculer_spectre(portee, p, 1.0 / 4096).E;
  });
}

void BM_double_trace(benchmark::State& etat) {
  mesurer(etat, [](portee_appel& portee) {
    const pile_champs p{champ_essai().data(), cote, cote, 1, nullptr, 0};
    demande_analyse d;
    d.dx = 1.0 / 4096;
    for (int32_t c = 1; c <= 4096; c *= 2) d.cotes.push_back(c);
    d.garder.assign(d.cotes.size(), true);
    d.eta = {0.1, 0.17782794100389229, 0.31622776601683794, 0.56234132519034907, 1.0,
             1.7782794100389228, 3.1622776601683795};
    d.q_dtm = 1.5;
    return analyser_double_trace(portee, p, d).K_eta;
  });
}

// The integration into an output made once, as the transform above works in its array.
void integration(benchmark::State& etat, std::size_t n, bool periodique) {
  std::vector<double> entree(n * n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) entree[i + j * n] = champ_essai()[i + j * cote];
  const demande_integration d{0.4, 1.0 / 4096, periodique};
  std::vector<double> simple(n * n), sortie(n * n);
  portee_appel portee_simple(regler(0));
  integrer(portee_simple, entree.data(), n, n, d, simple.data());
  portee_appel portee(regler(etat.range(0)));
  integrer(portee, entree.data(), n, n, d, sortie.data());
  if (std::memcmp(simple.data(), sortie.data(), sortie.size() * sizeof(double)) != 0) {
    etat.SkipWithError("threaded and plain results differ");
    return;
  }
  for (auto _ : etat) {
    integrer(portee, entree.data(), n, n, d, sortie.data());
    benchmark::DoNotOptimize(sortie.data());
  }
}

void BM_integration_miroir_4097(benchmark::State& etat) { integration(etat, 4097, false); }
void BM_integration_periodique_4096(benchmark::State& etat) { integration(etat, 4096, true); }

}  // namespace

#define FILS ->Arg(0)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)
BENCHMARK(BM_transformee_4096) FILS;
BENCHMARK(BM_spectre) FILS;
BENCHMARK(BM_double_trace) FILS;
BENCHMARK(BM_integration_periodique_4096) FILS;
BENCHMARK(BM_integration_miroir_4097) FILS;
