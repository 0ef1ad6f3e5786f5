// Quick measurement of the field phase, plain path against tiles on threads, on the
// unit square with r_min 1/1024 and dx 1/2048 (2049 × 2049 nodes), law 1
// [-0.05 0.1 1]: the pulses come from one simuler_cascade call through our host, then
// calcul_Qr runs on them alone. Also the whole call under CASCADE_THREADS, and the
// peak working memory of the threaded field phase.
//   mesure_champ [--champ] [--motif=<start of a name>] [threads...]   (default: 1 2 16)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "champ/champ.h"
#include "hote_local.h"
#include "parallele/parallele.h"
#include "tirages/positions.h"

namespace {

// Bytes allocated through operator new while compter is set: current and peak. Timed
// runs leave it unset, so that the count's atomics do not slow the threads down.
std::atomic<bool> compter{false};
// Atomic because worker threads may allocate and free at the same time.
std::atomic<std::size_t> octets_courants{0};
std::atomic<std::size_t> octets_pic{0};

}  // namespace

// Each block carries a 16-byte header in front of the address handed out, holding the size that
// was counted, or 0 if none was. Sixteen bytes rather than eight keep the 16-byte alignment malloc
// gives on 64-bit platforms.
void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t compte = compter.load(std::memory_order_relaxed) ? n : 0;
  *static_cast<std::size_t*>(p) = compte;
  if (compte == 0) return static_cast<char*>(p) + 16;
  const std::size_t courant = octets_courants.fetch_add(n) + n;
  std::size_t pic = octets_pic.load();
  // A failed exchange reloads pic with the value another thread stored, so the loop ends once the
  // peak is at least courant and never lowers it.
  while (courant > pic && !octets_pic.compare_exchange_weak(pic, courant)) {
  }
  return static_cast<char*>(p) + 16;
}
// Steps back over the header to reach the address malloc returned. The stored size, not the
// present state of compter, decides the subtraction: a block allocated uncounted must not lower
// the total, and a counted one must do so even after counting stops.
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* debut = static_cast<char*>(p) - 16;
  const std::size_t compte = *reinterpret_cast<std::size_t*>(debut);
  if (compte != 0) octets_courants.fetch_sub(compte);
  std::free(debut);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace cascade;
using namespace hote_local;

namespace {

// Processor time of the whole process, all threads.
double secondes_processeur() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double secondes(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The best wall time and the mean processor time of n runs.
struct duree {
  double mur, processeur;
};

// Needs n of at least 1, since the processor time is divided by n. The minimum drops runs slowed
// by other activity, while processor time is averaged over all of them.
template <class Calcul>
duree mesurer(int n, Calcul&& calcul) {
  duree d{1e9, 0.0};
  const double processeur_debut = secondes_processeur();
  for (int essai = 0; essai < n; ++essai) {
    const auto debut = std::chrono::steady_clock::now();
    calcul();
    d.mur = std::min(d.mur, secondes(debut));
  }
  d.processeur = (secondes_processeur() - processeur_debut) / n;
  return d;
}

struct motif_mesure {
  const char* nom;
  double motif, angle;
  std::vector<double> forme;  // ninth input, column by column
  // Zero means the ninth input is a row, or absent when forme is empty. Otherwise the values split
  // into columns: 8 values on 4 rows give 4 abscissas, then 4 ordinates.
  std::size_t lignes_forme;
};

// Pins the clock around the call and releases it before returning, because main compares the
// outputs of separate calls byte for byte.
resultat simuler(const module& m, const motif_mesure& mm) {
  fixer_horloge(424242);
  auto x = scalaire(1), y = scalaire(1), r = scalaire(1.0 / 1024), dx = scalaire(1.0 / 2048);
  auto t = scalaire(1), p = ligne({-0.05, 0.1, 1.0}), mo = scalaire(mm.motif), a = scalaire(mm.angle);
  tableau f = mm.lignes_forme ? doubles(mm.lignes_forme, mm.forme.size() / mm.lignes_forme, mm.forme)
                              : ligne(mm.forme);
  // Holds bare pointers; the arrays above own the data and must live until appeler returns.
  std::vector<const mxArray*> e = {x.get(), y.get(), r.get(), dx.get(), t.get(), p.get(), mo.get(), a.get()};
  if (!mm.forme.empty()) e.push_back(f.get());
  resultat res = m.appeler(3, e);
  liberer_horloge();
  return res;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> fils;
  bool appel = true;
  const char* seul = nullptr;
  for (int k = 1; k < argc; ++k) {
    // Skips only the threaded whole calls. The plain one still runs, since its second output
    // supplies the pulses for the field phase.
    if (std::strcmp(argv[k], "--champ") == 0) appel = false;
    else if (std::strncmp(argv[k], "--motif=", 8) == 0) seul = argv[k] + 8;
    else fils.push_back(std::atoi(argv[k]));
  }
  if (fils.empty()) fils = {1, 2, 16};
  const std::vector<motif_mesure> motifs = {
      {"1 carre fixe", 1, 0, {}, 0},
      {"1 carre tourne", 1, 1, {}, 0},
      {"2 disque", 2, 0, {}, 0},
      {"3 cos carre", 3, 0, {}, 0},
      {"5 polygone tournant", 5, 1, {0.3, 0.0, -0.3, 0.0, 0.0, 0.3, 0.0, -0.3}, 4},
      {"6 spline tournante", 6, 1, {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0}, 5},
      {"7 ellipse tournante", 7, 1, {0.4, 0.2, 0.5}, 0},
      {"8 profil", 8, 0, {1.0, 0.5, 0.0}, 0},
  };
  const module m("simuler_cascade");
  const int32_t nx = 2049, ny = 2049;
  const double dx = 1.0 / 2048;

  std::printf("%-22s %9s", "motif", "simple s");
  for (int32_t n : fils) std::printf("  %3d fils (x)", n);
  std::printf("   appel: simple s");
  for (int32_t n : fils) std::printf("  %3d fils (x)", n);
  std::printf("  memoire/sorties\n");

  for (const motif_mesure& mm : motifs) {
    // Compares just the length given, so --motif=1 keeps both square cases and --motif=5 the
    // polygon.
    if (seul != nullptr && std::strncmp(mm.nom, seul, std::strlen(seul)) != 0) continue;
    setenv("CASCADE_CHEMIN", "simple", 1);
    auto debut = std::chrono::steady_clock::now();
    const resultat res = simuler(m, mm);
    const double appel_simple = secondes(debut);
    if (res.erreur) {
      std::printf("%s: %s\n", mm.nom, res.message.c_str());
      continue;
    }
    std::vector<double> appel_fils;
    for (int32_t n : fils) {
      if (!appel) break;
      setenv("CASCADE_CHEMIN", "parallele", 1);
      setenv("CASCADE_THREADS", std::to_string(n).c_str(), 1);
      debut = std::chrono::steady_clock::now();
      const resultat r2 = simuler(m, mm);
      appel_fils.push_back(secondes(debut));
      // A mismatch is reported but does not stop the run, and the time is already recorded.
      if (std::memcmp(mxGetPr(r2.sorties[0].get()), mxGetPr(res.sorties[0].get()),
                      sizeof(double) * nx * ny) != 0)
        std::printf("OCTETS DIFFERENTS a %d fils\n", n);
    }
    // The field runs below get their path and thread count from explicit settings instead.
    unsetenv("CASCADE_CHEMIN");
    unsetenv("CASCADE_THREADS");

    // The draws and their node ranges, the outline records as the simulation makes them.
    const mxArray* matrice = res.sorties[1].get();
    const std::size_t n_tirages = mxGetN(matrice);
    std::vector<tirage> tirages(n_tirages);
    // Each column is copied as one raw tirage record, so the struct's size and field order must
    // match the matrix column.
    std::memcpy(tirages.data(), mxGetPr(matrice), n_tirages * sizeof(tirage));
    liste_positions positions;
    positions.reserve(n_tirages);
    // Rebuilds the node ranges in the order of the draws, as calcul_Qr takes both lists with a
    // single count n.
    for (const tirage& t : tirages) zone_influence(t.x, t.y, t.r, nx, ny, dx, positions);
    std::vector<double> px, py;
    forme f;
    // These values and the profile below repeat the ninth inputs of motifs 7 and 8 in the table;
    // change them together, or the field phase measures another shape than the whole call.
    ellipse e{0.4, 0.2, 0.5};
    std::vector<double> profil = {1.0, 0.5, 0.0};
    shaper s{3, profil.data()};
    if (mm.motif == 5 || mm.motif == 6) {
      px.assign(mm.forme.begin(), mm.forme.begin() + mm.lignes_forme);
      py.assign(mm.forme.begin() + mm.lignes_forme, mm.forme.end());
      f.n_points = static_cast<int32_t>(mm.lignes_forme);
      // The outline only points into px and py, which therefore must outlive f and not be resized.
      f.x = px.data();
      f.y = py.data();
      parametres_formes(static_cast<motif_impulsion>(mm.motif), static_cast<int32_t>(mm.angle), f);
    }
    const int32_t n = static_cast<int32_t>(n_tirages);
    // Only shaper motifs pass a pulse count here; the others pass 0.
    const int32_t n_shapers = est_shaper(static_cast<uint32_t>(mm.motif)) ? n : 0;
    std::vector<double> Qr(static_cast<std::size_t>(nx) * ny);

    const jeu_instructions jeu = plafond_permis(lire_reglage_simd().plafond);
    portee_appel portee_simple(reglage_calcul{reglage_fils{1, chemin_calcul::simple, nullptr}, jeu});
    const duree simple = mesurer(2, [&] {
      calcul_Qr_simple(portee_simple, dx, nx, ny, Qr.data(), &f, &e, &s, n_shapers, positions.data(), n, tirages.data());
    });
    std::printf("%-22s %9.3f", mm.nom, simple.mur);
    std::size_t memoire = 0;
    std::vector<double> processeur;
    for (int32_t nf : fils) {
      portee_appel portee(reglage_calcul{reglage_fils{nf, chemin_calcul::parallele, nullptr}, jeu});
      const duree d = mesurer(3, [&] {
        calcul_Qr(portee, dx, nx, ny, Qr.data(), &f, &e, &s, n_shapers, positions.data(), n, tirages.data());
      });
      // Ratio of total processor time to the plain path: 1.00 means the threads cost no extra
      // work, 1.50 half as much again.
      processeur.push_back(d.processeur / simple.processeur);
      // Memory is measured in a further, untimed run. The peak restarts from the bytes now held,
      // and subtracting them leaves what this call added.
      const std::size_t avant = octets_courants.load();
      octets_pic.store(avant);
      compter.store(true);
      calcul_Qr(portee, dx, nx, ny, Qr.data(), &f, &e, &s, n_shapers, positions.data(), n, tirages.data());
      compter.store(false);
      // Keeps the largest peak over all the thread counts.
      memoire = std::max(memoire, octets_pic.load() - avant);
      // Speed-up on best wall times: 2 s plain against 0.25 s threaded prints 8.0.
      std::printf("  %13.1f", simple.mur / d.mur);
    }
    std::printf("   %15.3f", appel_simple);
    for (double a : appel_fils) std::printf("  %13.1f", appel_simple / a);
    // Size of the field plus 48 bytes per pulse, the yardstick for the memory: 2049 × 2049 × 8 is
    // 33587208 bytes before the pulses.
    const double sorties = static_cast<double>(nx) * ny * 8 + 48.0 * n;
    std::printf("  %.3f (%zu tirages)  processeur/simple:", static_cast<double>(memoire) / sorties, n_tirages);
    for (double p : processeur) std::printf(" %.2f", p);
    std::printf("\n");
    // Same condition as the parametres_formes call above, so each prepared outline is released
    // once per motif.
    if (mm.motif == 5 || mm.motif == 6) liberer_forme(f, static_cast<motif_impulsion>(mm.motif));
  }
  return 0;
}
