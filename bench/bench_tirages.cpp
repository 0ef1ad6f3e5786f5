// The sampling phase of a simulation of the unit square with r_min 1/1024 and dx 1/2048
// (2049 × 2049 nodes, 2.67 M candidates): pulse positions, then multipliers of law 1
// and law 2, on the plain path and on the threaded path at several thread counts
// (second argument; 0 is the plain path).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tirages/constantes.h"
#include "alea/alea.h"
#include "parallele/parallele.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"

namespace {
cascade::generateur alea;  // the generator the benchmark draws from
}  // namespace

using namespace cascade;

namespace {

// Times the two sampling steps separately, each restarted from the same seed inside the timed loop
// so that every iteration begins at the same point of the word stream. nuage_complet draws the
// positions from the shared generator, so its callers seed first. The multiplier benchmarks draw
// their positions once, untimed, and reuse them in each iteration.
constexpr double r_min = 1.0 / 1024;
constexpr double dx = 1.0 / 2048;
constexpr int32_t cote = 2049;
const double c = 1.0 / (r_min * r_min) - 1.0;
// Adding 0.5 before the truncating cast rounds to the nearest integer, here about 2670174.
const int32_t N = static_cast<int32_t>((2.0 * 1.0) / cascade::pi_decimal * c * 2.0 * 2.0 + 0.5);

// The settings of a run on fils threads (0: the plain path), with the vector forms
// CASCADE_SIMD allows.
reglage_calcul regler(int64_t fils) {
  return {reglage_fils{fils == 0 ? 1 : static_cast<int32_t>(fils),
                       fils == 0 ? chemin_calcul::simple : chemin_calcul::parallele, nullptr},
          plafond_permis(lire_reglage_simd().plafond)};
}

liste_positions nuage_complet(portee_appel& portee) {
  liste_positions positions;
  alea.formes = portee.jeu();
  tirer_positions(portee, alea, N, 0.0, 1.0, 0.0, 1.0, c, r_min, 1.0, dx, positions, cote, cote);
  return positions;
}

void positions(benchmark::State& etat) {
  portee_appel portee(regler(etat.range(0)));
  for (auto _ : etat) {
    rand_init(alea, 1234u);
    liste_positions liste = nuage_complet(portee);
    benchmark::DoNotOptimize(liste.data());
  }
  etat.SetItemsProcessed(etat.iterations() * N);
}

void multiplieurs(benchmark::State& etat, int32_t type_loi) {
  portee_appel simple(regler(0));
  rand_init(alea, 1234u);
  const liste_positions liste = nuage_complet(simple);
  const int32_t n = static_cast<int32_t>(liste.size());
  std::vector<tirage> tirages(liste.size());
  const loi l = type_loi == 1 ? loi{type_de_loi::log_normale, -0.05, 0.1, 1.0}
                              : loi{type_de_loi::puissance_uniforme, 0.3, 0.0, 1.0};
  portee_appel portee(regler(etat.range(0)));
  for (auto _ : etat) {
    rand_init(alea, 1234u);
    tirer_multiplieurs(portee, alea, liste.data(), n, tirages.data(), l, motif_impulsion::disque, 0,
                       type_de_noyau::disque, 0, 0);
    benchmark::DoNotOptimize(tirages.data());
  }
  etat.SetItemsProcessed(etat.iterations() * n);
}

void multiplieurs_loi_1(benchmark::State& etat) { multiplieurs(etat, 1); }
void multiplieurs_loi_2(benchmark::State& etat) { multiplieurs(etat, 2); }

}  // namespace

// Real time, because the processor time of the main thread would leave out work done on the other
// threads.
BENCHMARK(positions)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(multiplieurs_loi_1)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(multiplieurs_loi_2)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
