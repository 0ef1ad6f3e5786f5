// Cost of one word of the uniform stream: the reference MT19937 of the standard library,
// randu one value at a time, and the block draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "alea/alea.h"

namespace {
// Shared by the benchmarks below, so each one that uses it reseeds it first.
cascade::generateur alea;  // the generator the benchmark draws from
}  // namespace

using namespace cascade;

namespace {

constexpr std::size_t n_mots = 1 << 20;

void mots_mt19937_standard(benchmark::State& etat) {
  std::mt19937 g(12345u);
  std::vector<uint32_t> mots(n_mots);
  for (auto _ : etat) {
    for (uint32_t& m : mots) m = g();
    benchmark::DoNotOptimize(mots.data());
  }
  etat.SetItemsProcessed(etat.iterations() * static_cast<int64_t>(n_mots));
}

void mots_randu(benchmark::State& etat) {
  // Seeding happens once, outside the timed loop; the stream then runs on from one iteration to
  // the next.
  rand_init(alea, 12345u);
  alea.formes = plafond_permis(lire_reglage_simd().plafond);
  std::vector<double> valeurs(n_mots);
  for (auto _ : etat) {
    for (double& v : valeurs) v = randu(alea);
    benchmark::DoNotOptimize(valeurs.data());
  }
  etat.SetItemsProcessed(etat.iterations() * static_cast<int64_t>(n_mots));
}

void mots_par_blocs(benchmark::State& etat) {
  rand_init(alea, 12345u);
  alea.formes = plafond_permis(lire_reglage_simd().plafond);
  const auto bloc = static_cast<std::size_t>(etat.range(0));
  std::vector<uint32_t> mots(n_mots);
  for (auto _ : etat) {
    // The last block is cut to what remains: with 624 words, 1680 full blocks cover 1048320 and
    // the last takes 256. Blocks of 4096 and 65536 divide n_mots exactly.
    for (std::size_t k = 0; k < n_mots; k += bloc)
      rand_mots(alea, mots.data() + k, std::min(bloc, n_mots - k));
    benchmark::DoNotOptimize(mots.data());
  }
  etat.SetItemsProcessed(etat.iterations() * static_cast<int64_t>(n_mots));
}

void mots_sautes(benchmark::State& etat) {
  rand_init(alea, 12345u);
  // The jumps advance this copy and leave the shared generator at its seed. Each iteration starts
  // where the previous jump ended.
  etat_mt copie = alea.etat;
  for (auto _ : etat) {
    sauter_mots(copie, n_mots, plafond_permis(lire_reglage_simd().plafond));
    benchmark::DoNotOptimize(copie.mt);
  }
  // Counts the words jumped over as items, so the rate reads in the same unit as the drawing
  // benchmarks.
  etat.SetItemsProcessed(etat.iterations() * static_cast<int64_t>(n_mots));
}

}  // namespace

BENCHMARK(mots_mt19937_standard);
BENCHMARK(mots_randu);
BENCHMARK(mots_par_blocs)->Arg(624)->Arg(4096)->Arg(1 << 16);
BENCHMARK(mots_sautes);
