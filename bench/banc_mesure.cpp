// Timing and peak memory of one plug-in call, and the phases of a simulation timed inside
// the simulation's own pipeline.
#include <malloc.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "alea/graine.h"
#include "contexte/contexte.h"
#include "banc.h"
#include "tableau.h"
#include "champ/champ.h"
#include "parallele/parallele.h"
#include "simuler_cascade/simulation.h"
#include "tirages/positions.h"
#include "zones/zones.h"

namespace banc {

// Indexed by the phase enumerators, so the strings must follow their order; the benchmark's table
// prints them as headings above times stored under the same indices.
const char* const noms_phases[n_phases] = {"positions", "outputs", "multipliers", "field",
                                           "zone list", "normalisation"};

// The steady clock never steps backwards, so only the difference between two readings has a
// meaning, not one reading alone.
double maintenant() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// The compute settings a plug-in call would read from the environment, warnings aside.
cascade::reglage_calcul reglage_de_l_environnement() {
  // The variables are read afresh each time, so the settings made for a benchmark line just before
  // take effect here; an unset variable arrives as a null pointer.
  return cascade::lire_reglage_calcul(std::getenv("CASCADE_THREADS"), std::getenv("CASCADE_CHEMIN"),
                                      std::getenv("CASCADE_SIMD"))
      .reglage;
}

// A line "<cle>: <n> kB" of /proc/self/status, in bytes; -1 when absent.
double memoire_statut(const char* cle) {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  const std::size_t n = std::strlen(cle);
  // The colon test after the key keeps a longer key with the same beginning from matching. stod
  // skips the blanks and stops before the unit: "VmRSS: 2048 kB" gives 2048 * 1024 = 2097152.
  while (std::getline(statut, ligne))
    if (ligne.compare(0, n, cle) == 0 && ligne.size() > n && ligne[n] == ':')
      return std::stod(ligne.substr(n + 1)) * 1024.0;
  return -1.0;
}

// Resets the peak resident size to the current one ("5" in clear_refs).
bool remettre_pic() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  // The flush pushes the write out now, so that a refusal by the kernel shows in the stream state
  // returned below; left to the destructor, it would come too late to be seen.
  f.flush();
  return static_cast<bool>(f);
}

double octets_de(const hote_local::resultat& r) {
  double octets = 0.0;
  for (const hote_local::tableau& t : r.sorties)
    if (t) octets += static_cast<double>(mxGetNumberOfElements(t.get()) *
                                           hote_local::taille_element(mxGetClassID(t.get())));
  return octets;
}

}  // namespace

mesure_appel mesurer_appel(const hote_local::module& m, int nlhs,
                           const std::vector<const mxArray*>& entrees) {
  mesure_appel mesure;
  malloc_trim(0);  // freed memory of earlier calls would hide this call's own
  // The peak is reset before the resident size is read, and both come before the clock starts, so
  // reading /proc does not count in the call's time.
  const bool pic = remettre_pic();
  const double avant = memoire_statut("VmRSS");
  const double debut = maintenant();
  mesure.resultat = m.appeler(nlhs, entrees);
  mesure.secondes = maintenant() - debut;
  const double sommet = memoire_statut("VmHWM");
  // VmHWM covers the whole life of the process unless it was reset, so a failed reset or reading
  // leaves -1. With 300 MiB held before and a peak of 420 MiB, the result is 120 MiB, outputs
  // still included.
  if (pic && avant >= 0.0 && sommet >= 0.0) mesure.pic_octets = sommet - avant;
  mesure.octets_sorties = octets_de(mesure.resultat);
  return mesure;
}

bool memes_octets(const hote_local::resultat& a, const hote_local::resultat& b) {
  // A call that ended in error matches nothing, not even another failed call.
  if (a.erreur || b.erreur || a.sorties.size() != b.sorties.size()) return false;
  for (std::size_t k = 0; k < a.sorties.size(); ++k) {
    const mxArray* x = a.sorties[k].get();
    const mxArray* y = b.sorties[k].get();
    // Two absent outputs agree; one absent against one present does not.
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
      continue;
    }
    if (mxGetClassID(x) != mxGetClassID(y) || mxGetM(x) != mxGetM(y) || mxGetN(x) != mxGetN(y))
      return false;
    const std::size_t octets =
        mxGetNumberOfElements(x) * hote_local::taille_element(mxGetClassID(x));
    // Raw bytes are compared, so 0.0 and -0.0 differ while NaNs with the same bits agree. Empty
    // arrays skip memcmp, as their data pointer may be null.
    if (octets != 0 && std::memcmp(mxGetData(x), mxGetData(y), octets) != 0) return false;
  }
  return true;
}

int32_t coeurs_disponibles() {
  cpu_set_t ensemble;
  CPU_ZERO(&ensemble);
  // The affinity mask counts, not the machine: a process pinned to 2 cores gets 2, which also
  // selects the targets it is held to.
  if (sched_getaffinity(0, sizeof ensemble, &ensemble) != 0) return cascade::nombre_coeurs();
  return CPU_COUNT(&ensemble);
}

// This ties the number of phases, not their order: when the pipeline's phases change, the enum and
// noms_phases must be kept in step by hand.
static_assert(static_cast<int>(cascade::simuler_cascade::phase_simulation::normalisation) + 1 == n_phases,
              "the benchmark's phases are the pipeline's");

resultat_phases executer_phases(const simulation_banc& s, uint32_t graine) {
  using namespace cascade;
  using namespace cascade::simuler_cascade;
  resultat_phases r;
  const std::vector<hote_local::tableau> entrees = entrees_simulation(s);
  std::vector<hote::vue_entree> vues;
  for (const hote_local::tableau& t : entrees) vues.push_back(hote_local::vue(t.get()));
  parametres_simulation p;
  if (const char* refus = valider_entrees(3, static_cast<int>(vues.size()), vues.data(), p))
    throw std::runtime_error(std::string("simuler_cascade refuse le cas : ") + refus);
  p.graine = choix_graine{true, graine};  // every run starts from the same stream
  r.nx = p.nx;
  r.ny = p.ny;
  r.N = p.N;

  // Declared outside the block below, so the output arrays outlive the thread team and can still
  // be read after it ends.
  hote_local::appel_local sorties(3);
  {
    portee_appel portee(reglage_de_l_environnement());  // one team of threads, as in a call
    // The clock starts once the team exists, so its creation is not charged to the first phase.
    double t = maintenant();
    contexte_appel contexte{generateur{}, memoire_graine{}};
    contexte.alea.formes = portee.jeu();
    // The callback runs as a phase ends and charges it the time since the previous end. From t =
    // 10.0, ends at 10.3 and 10.4 give 0.3 s and 0.1 s; work after the last callback is not
    // counted.
    simuler(portee, contexte, p, 3, sorties, [&](phase_simulation phase) {
      const double apres = maintenant();
      r.secondes[static_cast<int>(phase)] = apres - t;
      t = apres;
    });
  }
  const mxArray* champ = sorties.sorties[0].get();
  const mxArray* matrice = sorties.sorties[1].get();
  const mxArray* zones = sorties.sorties[2].get();
  // The draws matrix has one column per kept pulse; the benchmark checks this count against that
  // of the whole call.
  r.n = static_cast<int32_t>(mxGetN(matrice));
  const double* Qr = mxGetPr(champ);
  const tirage* tirages = tirages_de(mxGetPr(matrice));
  const double* liste = mxGetPr(zones);
  r.Qr.assign(Qr, Qr + mxGetNumberOfElements(champ));
  r.tirages.assign(tirages, tirages + r.n);
  r.liste.assign(liste, liste + mxGetNumberOfElements(zones));
  return r;
}

double champ_du_zoom(const hote_local::resultat& zoom, double dx, bool& meme_champ) {
  using namespace cascade;
  meme_champ = false;
  const mxArray* champ_zoom = zoom.sorties[0].get();
  const mxArray* matrice = zoom.sorties[1].get();
  const int32_t ny = static_cast<int32_t>(mxGetM(champ_zoom));
  const int32_t nx = static_cast<int32_t>(mxGetN(champ_zoom));
  const int32_t n = static_cast<int32_t>(mxGetN(matrice));
  std::vector<tirage> tirages(static_cast<std::size_t>(n));
  // The copy takes sizeof(tirage) bytes per column, so a column must hold exactly one record.
  std::memcpy(tirages.data(), mxGetPr(matrice), tirages.size() * sizeof(tirage));
  const double* donnees = mxGetPr(zoom.sorties[2].get());
  std::vector<double> liste(donnees, donnees + mxGetNumberOfElements(zoom.sorties[2].get()));

  tables_zones tables;
  lire_liste_zones(liste.data(), tables);
  // Positions are worked out for the draws in column order, before the clock starts. A draw that
  // covers no node ends the measurement with -1, and the caller then records no time.
  liste_positions positions;
  for (const tirage& t : tirages)
    if (zone_influence(t.x, t.y, t.r, nx, ny, dx, positions) == 0) return -1.0;
  // Allocated and zeroed ahead of the timing, like the thread team, so that the measured time is
  // that of the accumulation alone.
  std::vector<double> Qr(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  portee_appel portee(reglage_de_l_environnement());
  const double debut = maintenant();
  calcul_Qr(portee, dx, nx, ny, Qr.data(), tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers_liste(liste.data()), positions.data(), n,
            tirages.data());
  const double secondes = maintenant() - debut;
  liberer_memoire_zones(tables, false);
  // No tolerance is applied: one differing bit in one node makes this false.
  meme_champ = std::memcmp(Qr.data(), mxGetPr(champ_zoom), Qr.size() * sizeof(double)) == 0;
  return secondes;
}

}  // namespace banc
