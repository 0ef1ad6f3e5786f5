// Field accumulation on a 1024 × 1024 grid for a few motifs, with a fixed cloud of
// pulses whose sizes follow the r^-3 density between r_min and 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tirages/constantes.h"
#include "champ/champ.h"
#include "champ/formes.h"
#include "tirages/tirage.h"

using namespace cascade;

namespace {

constexpr int32_t cote = 1024;
// Divides by cote - 1, so nodes 0 to 1023 span the unit square with both edges included.
constexpr double dx = 1.0 / (cote - 1);
constexpr double r_min = 0.01;
constexpr int32_t n_impulsions = 20000;

struct nuage {
  std::vector<position_tiree> positions;
  std::vector<tirage> tirages;
};

// The fixed seed gives each call with the same arguments the same cloud. The two lists grow
// together, so index k in one describes the same pulse as index k in the other.
nuage tirer_nuage(int16_t code, uint8_t angle) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  const double c = 1.0 / (r_min * r_min) - 1.0;
  nuage n;
  n.positions.reserve(n_impulsions);
  n.tirages.reserve(n_impulsions);
  while (static_cast<int32_t>(n.tirages.size()) < n_impulsions) {
    // Inverts the cumulative law of the r^-3 density: U = 0 gives 1/sqrt(10000) = 0.01, U = 0.5
    // gives about 0.0141, and U near 1 approaches 1/sqrt(10000 - 9999) = 1.
    const double r = 1.0 / std::sqrt(1.0 / (r_min * r_min) - U(gen) * c);
    // Centres may lie up to r / 2 outside the square, so pulses that straddle an edge are drawn
    // too.
    const double x = U(gen) * (1.0 + r) - r / 2, y = U(gen) * (1.0 + r) - r / 2;
    position_tiree p{x, y, r, 0, 0, 0, 0};
    // Ceil and floor keep just the nodes inside the pulse's box: x = 0.5 and r = 0.01 give 506.4
    // to 516.6, hence nodes 507 to 516. The clamps then hold the range on the grid.
    p.i_min = std::max(0, static_cast<int32_t>(std::ceil((x - r / 2) / dx)));
    p.i_max = std::min(cote - 1, static_cast<int32_t>(std::floor((x + r / 2) / dx)));
    p.j_min = std::max(0, static_cast<int32_t>(std::ceil((y - r / 2) / dx)));
    p.j_max = std::min(cote - 1, static_cast<int32_t>(std::floor((y + r / 2) / dx)));
    // Skipped before either list grows; the loop counts kept pulses, so the total stays
    // n_impulsions.
    if (p.i_min > p.i_max || p.j_min > p.j_max) continue;
    tirage t{};
    t.x = x;
    t.y = y;
    t.r = r;
    t.W = 0.5 + U(gen);
    t.theta = cascade::deux_pi_decimal * U(gen);
    t.motif = static_cast<uint8_t>(code <= 1 ? 1 : code);
    t.angle = angle;
    t.code_noyau = code;
    n.positions.push_back(p);
    n.tirages.push_back(t);
  }
  return n;
}

void accumuler(benchmark::State& etat) {
  const auto code = static_cast<int16_t>(etat.range(0));
  const auto angle = static_cast<uint8_t>(etat.range(1));
  const nuage n = tirer_nuage(code, angle);
  // Outline of motifs 5 and 6 (closed for the spline), ellipse, profile.
  std::vector<double> x = {0.45, 0.1, -0.35, -0.3, 0.05, 0.4, 0.45};
  std::vector<double> y = {0.0, 0.4, 0.3, -0.35, -0.45, -0.2, 0.0};
  forme f;
  // The polygon leaves out the seventh point, which repeats the first; the spline needs it to
  // close.
  f.n_points = code == 5 ? 6 : 7;
  f.x = x.data();
  f.y = y.data();
  if (code == 5 || code == 6) parametres_formes(static_cast<motif_impulsion>(code), angle, f);
  const ellipse e{0.45, 0.3, 0.7};
  const std::vector<double> profil = {1.0, 0.8, 0.3, 0.0};
  const shaper s{4, profil.data()};
  const bool est_profil = code == 3 || code == 4 || code == 8;
  std::vector<double> Qr(static_cast<size_t>(cote) * cote);
  int64_t noeuds = 0;
  // Bounds are inclusive, hence the + 1; widening the first factor makes the product 64-bit.
  for (const auto& p : n.positions)
    noeuds += int64_t(p.i_max - p.i_min + 1) * (p.j_max - p.j_min + 1);
  portee_appel portee(reglage_calcul{lire_reglage_fils(), plafond_permis(lire_reglage_simd().plafond)});
  for (auto _ : etat) {
    calcul_Qr(portee, dx, cote, cote, Qr.data(), &f, &e, &s, est_profil ? n_impulsions : 0,
              n.positions.data(), n_impulsions, n.tirages.data());
    benchmark::DoNotOptimize(Qr.data());
    benchmark::ClobberMemory();
  }
  if (code == 5 || code == 6) liberer_forme(f, static_cast<motif_impulsion>(code));
  etat.SetItemsProcessed(etat.iterations() * noeuds);
  etat.counters["noeuds_visites"] = static_cast<double>(noeuds);
}

}  // namespace

// (kernel code, angle flag)
BENCHMARK(accumuler)
    ->ArgNames({"code", "angle"})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({7, 1})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond);
