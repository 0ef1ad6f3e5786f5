// Timing and peak memory of one plug-in call, and the phases of a simulation run by the
// library's functions in the pipeline's order.
#include <malloc.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "alea/alea.h"
#include "alea/graine.h"
#include "banc.h"
#include "tableau.h"
#include "champ/champ.h"
#include "parallele/parallele.h"
#include "tirages/motifs.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "tirages/sorties.h"
#include "zones/zones.h"

namespace banc {

// Indexed by the values of enum phase, so the two orders must change together. The result table
// prints these strings as column headings while it reads the times by the same index.
const char* const noms_phases[n_phases] = {"positions", "outputs", "multipliers", "field",
                                           "zone list", "normalisation"};

// Seconds on a monotonic clock, which a change of the system date cannot disturb. Its origin is
// arbitrary, so just the difference of two readings means something.
double maintenant() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// A line "<cle>: <n> kB" of /proc/self/status, in bytes; -1 when absent.
double memoire_statut(const char* cle) {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  const std::size_t n = std::strlen(cle);
  // The colon test right after the key rejects longer names that merely start with it. stod then
  // skips the blanks and stops at the unit: "2048 kB" gives 2048 * 1024 = 2097152 bytes.
  while (std::getline(statut, ligne))
    if (ligne.compare(0, n, cle) == 0 && ligne.size() > n && ligne[n] == ':')
      return std::stod(ligne.substr(n + 1)) * 1024.0;
  return -1.0;
}

// Resets the peak resident size to the current one ("5" in clear_refs).
bool remettre_pic() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  // The write is buffered, so without this flush a refusal by the kernel would not yet show in the
  // stream state returned below. A file that did not open gives false too.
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

// The peak is reset before the resident size is read, and both memory readings stay outside the
// timed interval. The difference of the two is the growth during the call, with the outputs still
// included. If the reset or either reading fails, pic_octets keeps its -1.
mesure_appel mesurer_appel(const hote_local::module& m, int nlhs,
                           const std::vector<const mxArray*>& entrees) {
  mesure_appel mesure;
  malloc_trim(0);  // freed memory of earlier calls would hide this call's own
  const bool pic = remettre_pic();
  const double avant = memoire_statut("VmRSS");
  const double debut = maintenant();
  mesure.resultat = m.appeler(nlhs, entrees);
  mesure.secondes = maintenant() - debut;
  const double sommet = memoire_statut("VmHWM");
  if (pic && avant >= 0.0 && sommet >= 0.0) mesure.pic_octets = sommet - avant;
  mesure.octets_sorties = octets_de(mesure.resultat);
  return mesure;
}

// A failed call equals nothing, not even another failed call. Comparing bytes is stricter than
// comparing values: 0.0 and -0.0 differ, while two NaN with the same bits agree.
bool memes_octets(const hote_local::resultat& a, const hote_local::resultat& b) {
  if (a.erreur || b.erreur || a.sorties.size() != b.sorties.size()) return false;
  for (std::size_t k = 0; k < a.sorties.size(); ++k) {
    const mxArray* x = a.sorties[k].get();
    const mxArray* y = b.sorties[k].get();
    if (x == nullptr || y == nullptr) {
      // Two absent outputs match; one absent and one present do not.
      if (x != y) return false;
      continue;
    }
    if (mxGetClassID(x) != mxGetClassID(y) || mxGetM(x) != mxGetM(y) || mxGetN(x) != mxGetN(y))
      return false;
    const std::size_t octets =
        mxGetNumberOfElements(x) * hote_local::taille_element(mxGetClassID(x));
    if (octets != 0 && std::memcmp(mxGetData(x), mxGetData(y), octets) != 0) return false;
  }
  return true;
}

// Counts the cores in the affinity mask, so a process pinned to 4 cores of a larger machine gets
// 4. When the mask cannot be read, the library's own count is used.
int32_t coeurs_disponibles() {
  cpu_set_t ensemble;
  CPU_ZERO(&ensemble);
  if (sched_getaffinity(0, sizeof ensemble, &ensemble) != 0) return cascade::nombre_coeurs();
  return CPU_COUNT(&ensemble);
}

resultat_phases executer_phases(const simulation_banc& s, uint32_t graine) {
  using namespace cascade;
  resultat_phases r;
  // r_min and dx must be set by the caller, since their default of 0 would be a divisor here and
  // below. With r_min = 1/1024, c = 1048576 - 1 = 1048575.
  const double c = 1.0 / (s.r_min * s.r_min) - 1.0;
  // The quotient is truncated, then one is added for the node at 0: x_max = 1 and dx = 1/2048 give
  // 2049 nodes.
  r.nx = static_cast<int32_t>(s.x_max / s.dx) + 1;
  r.ny = static_cast<int32_t>(s.y_max / s.dx) + 1;
  r.N = static_cast<int32_t>(candidats_simulation(s.loi.densite, c, s.x_max, s.y_max));

  const motif_impulsion motif = static_cast<motif_impulsion>(s.motif);
  // Shape records as the pipeline prepares them; the outline is already closed.
  tables_zones tables;
  zone z;
  z.motif = motif;
  z.angle = s.angle;
  z.code_noyau = code_noyau_de(motif, s.angle);
  z.loi = s.loi;
  tables.zones.push_back(z);
  std::vector<double> contour = s.forme;
  switch (classe_de(motif)) {
    case classe_forme::contour: {
      tables.formes.resize(1);
      forme& f = tables.formes[0];
      f.n_points = static_cast<int32_t>(s.lignes_forme);
      // The record borrows the storage of contour, which must neither move nor be freed before the
      // zone list is built. Values go column by column: with 5 rows, x is entries 0 to 4 and y
      // entries 5 to 9.
      f.x = contour.data();
      f.y = contour.data() + s.lignes_forme;
      parametres_formes(motif, s.angle, f);
      break;
    }
    case classe_forme::ellipse:
      tables.ellipses.push_back(ellipse{s.forme[0], s.forme[1], s.forme[2]});
      break;
    case classe_forme::profil:
      tables.shapers.push_back(shaper{static_cast<int32_t>(s.forme.size()), s.forme.data()});
      break;
    case classe_forme::aucune:
      break;
  }

  const portee_appel portee;  // the loops share one team of threads, as in a call
  rand_init(graine);
  etat_gaussien().valeur_disponible = 0;  // every run starts from the same stream
  double t = maintenant();
  // The reading that closes a phase also opens the next, so the phases follow each other without a
  // gap. Preparing the shape records above is not timed.
  auto fin_phase = [&](phase p) {
    const double apres = maintenant();
    r.secondes[p] = apres - t;
    t = apres;
  };

  liste_positions liste;
  tirer_positions(r.N, 0.0, s.x_max, 0.0, s.y_max, c, s.r_min, 1.0, s.dx, liste, r.nx, r.ny);
  r.n = static_cast<int32_t>(liste.size());
  fin_phase(positions);

  const int32_t n_shapers = est_shaper(static_cast<uint32_t>(motif)) ? r.n : 0;
  hote_local::appel_local sorties(3);
  // Both pointers are set by allocation_sorties, and the later phases write through them.
  tirage* tirages = nullptr;
  double* Qr = nullptr;
  allocation_sorties(sorties, 3, &tirages, r.n, &Qr, r.nx, r.ny, s.dx);
  fin_phase(phase_sorties);

  tirer_multiplieurs(liste.data(), r.n, tirages, s.loi, motif, s.angle, z.code_noyau, 0, 0);
  fin_phase(multiplieurs);

  calcul_Qr(s.dx, r.nx, r.ny, Qr, tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers, liste.data(), r.n, tirages);
  fin_phase(champ);

  double* donnees = nullptr;
  construire_liste_zones(tables, n_shapers, sorties, 2, &donnees);
  liberer_memoire_zones(tables, true);
  fin_phase(liste_zones);
  const std::size_t n_noeuds = static_cast<std::size_t>(r.nx) * static_cast<std::size_t>(r.ny);
  normaliser_champ(Qr, n_noeuds, std::pow(s.r_min, cascade::normalisation(s.loi).L));
  fin_phase(normalisation);

  // Copied before sorties goes out of scope, and after the last phase has closed, so the copies
  // count in no phase time.
  r.Qr.assign(Qr, Qr + n_noeuds);
  r.tirages.assign(tirages, tirages + r.n);
  r.liste.assign(donnees, donnees + mxGetNumberOfElements(sorties.sorties[2].get()));
  return r;
}

// Needs a successful zoom with all three outputs: field, draws, list. The grid size comes from the
// field's own dimensions, and dx must be the step the zoom was called with.
double champ_du_zoom(const hote_local::resultat& zoom, double dx, bool& meme_champ) {
  using namespace cascade;
  meme_champ = false;
  const mxArray* champ_zoom = zoom.sorties[0].get();
  const mxArray* matrice = zoom.sorties[1].get();
  const int32_t ny = static_cast<int32_t>(mxGetM(champ_zoom));
  const int32_t nx = static_cast<int32_t>(mxGetN(champ_zoom));
  const int32_t n = static_cast<int32_t>(mxGetN(matrice));
  std::vector<tirage> tirages(static_cast<std::size_t>(n));
  // Each matrix column is taken as one tirage record, so the column count gives the number of
  // draws.
  std::memcpy(tirages.data(), mxGetPr(matrice), tirages.size() * sizeof(tirage));
  const double* donnees = mxGetPr(zoom.sorties[2].get());
  std::vector<double> liste(donnees, donnees + mxGetNumberOfElements(zoom.sorties[2].get()));

  tables_zones tables;
  lire_liste_zones(liste.data(), tables);
  liste_positions positions;
  // Positions are rebuilt in the order of the draws because calcul_Qr takes both arrays with the
  // single count n. A draw without any node ends the attempt with -1 and meme_champ still false.
  for (const tirage& t : tirages)
    if (zone_influence(t.x, t.y, t.r, nx, ny, dx, positions) == 0) return -1.0;
  // Starts at zero, as the field is accumulated into it, and is allocated before the clock starts.
  std::vector<double> Qr(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  const double debut = maintenant();
  calcul_Qr(dx, nx, ny, Qr.data(), tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers_liste(liste.data()), positions.data(), n,
            tirages.data());
  const double secondes = maintenant() - debut;
  liberer_memoire_zones(tables, false);
  meme_champ = std::memcmp(Qr.data(), mxGetPr(champ_zoom), Qr.size() * sizeof(double)) == 0;
  return secondes;
}

}  // namespace banc
