#pragma once
// The benchmark of the plain and threaded paths: its cases, the measurement of one
// plug-in call and the phase times of a simulation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hote_local.h"
#include "parallele/parallele.h"
#include "tirages/loi.h"
#include "tirages/tirage.h"

namespace banc {

// Which speed targets a case answers to.
// chemin_unique: a plug-in with one path only (the theory), whose lines compare it with
// itself and so carry no target.
enum class genre_cible { motif, spline_tournante, zoom, aucune, chemin_unique };

// A simulation's inputs as the phases need them.
struct simulation_banc {
  double x_max = 1.0, y_max = 1.0, r_min = 0.0, dx = 0.0;
  cascade::loi loi;
  int32_t motif = 0, angle = 0;
  std::vector<double> forme;  // ninth input: outline (column by column), ellipse or profile
  std::size_t lignes_forme = 0;  // rows of the ninth input
};

struct cas_banc {
  std::string nom;          // as given on the command line
  std::string description;
  std::string module;       // the plug-in called
  int nlhs = 1;
  uint32_t graine = 0;      // CASCADE_GRAINE of every timed call
  genre_cible cible = genre_cible::aucune;
  bool avec_phases = false; // a simulation: its phases are timed too
  simulation_banc simulation;
  double dx_zoom = 0.0;     // a zoom: its grid step, for its field phase
  // Builds the inputs (it may call other plug-ins).
  std::function<std::vector<hote_local::tableau>()> preparer;
};

std::vector<cas_banc> cas_connus();

// The inputs of simuler_cascade for a simulation.
std::vector<hote_local::tableau> entrees_simulation(const simulation_banc& s);

// One call through our host: wall time, peak resident memory beyond the memory held
// before the call, and the bytes of its outputs.
struct mesure_appel {
  double secondes = 0.0;
  double pic_octets = -1.0;     // -1: the peak could not be reset or read
  double octets_sorties = 0.0;
  hote_local::resultat resultat;
};
mesure_appel mesurer_appel(const hote_local::module& m, int nlhs,
                           const std::vector<const mxArray*>& entrees);

// Whether two calls gave the same outputs, byte for byte (class, sizes, data).
bool memes_octets(const hote_local::resultat& a, const hote_local::resultat& b);

double maintenant();

// The phases of one simulation, timed inside the simulation's own pipeline (same order
// as its phase_simulation) on the current thread setting: their times and what they
// produced.
enum phase { positions, phase_sorties, multiplieurs, champ, liste_zones, normalisation, n_phases };
extern const char* const noms_phases[n_phases];

struct resultat_phases {
  double secondes[n_phases] = {};
  int32_t N = 0;                      // candidates
  int32_t n = 0;                      // kept pulses
  int32_t nx = 0, ny = 0;
  // What the phases produced, copied out of the outputs they created and released.
  std::vector<double> Qr;
  std::vector<cascade::tirage> tirages;
  std::vector<double> liste;
};
resultat_phases executer_phases(const simulation_banc& s, uint32_t graine);

// The field phase of a zoom: its field accumulated again from its outputs (draws and
// list) on the current thread setting. Its time in seconds (-1: a draw covers no node);
// meme_champ tells whether it gave the zoom's field byte for byte.
double champ_du_zoom(const hote_local::resultat& zoom, double dx, bool& meme_champ);

// Cores this process may run on.
int32_t coeurs_disponibles();

}  // namespace banc
