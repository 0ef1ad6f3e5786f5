#pragma once
// The Poisson pulse cloud in position and scale space, and the node ranges of a pulse.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/blocs_mots.h"
#include "parallele/parallele.h"
#include "tirages/plan_flux.h"
#include "tirages/tirage.h"

namespace cascade {

// A test on a drawn position, borrowed from a callable that outlives it; it must only
// read, since the threaded path runs it on threads.
class critere_position {
 public:
  template <class Critere>
  critere_position(const Critere& critere)  // NOLINT: made from any callable
      : objet_(&critere), appel_([](const void* objet, const position_tiree& p) {
          return (*static_cast<const Critere*>(objet))(p);
        }) {}
  bool operator()(const position_tiree& p) const { return appel_(objet_, p); }

 private:
  const void* objet_;
  bool (*appel_)(const void*, const position_tiree&);
};

// Draws N candidates from alea, centred on [x0 - r_max/2, x1 + r_max/2) × [y0 - r_max/2,
// y1 + r_max/2) with 1/r² uniform, c = 1/r_min² - 1/r_max², and appends those whose
// square support reaches a node of the nx × ny grid of step dx. The threaded path grows
// the list by exactly the retained count; the plain path appends one pulse at a time.
void tirer_positions(portee_appel& portee, generateur& alea, int32_t N, double x0, double x1,
                     double y0, double y1, double c, double r_min, double r_max, double dx,
                     liste_positions& liste, int32_t nx, int32_t ny);

// The same draw keeping only the retained candidates for which garder holds, in order:
// the list then holds what tirer_positions followed by garder_positions(liste, garder)
// would leave. The threaded path tests each candidate on its block's thread, before
// the list grows by the count kept.
void tirer_positions(portee_appel& portee, generateur& alea, int32_t N, double x0, double x1,
                     double y0, double y1, double c, double r_min, double r_max, double dx,
                     liste_positions& liste, int32_t nx, int32_t ny, critere_position garder);

// The constants of one cloud of candidates: the centres' rectangle, 1/r_min², c, the grid.
struct nuage_candidats {
  double largeur, hauteur, gauche, bas, inverse, c, dx;
  int32_t nx, ny;
};
nuage_candidats preparer_nuage(double x0, double x1, double y0, double y1, double c,
                               double r_min, double r_max, double dx, int32_t nx, int32_t ny);

// A threaded draw whose kept candidates are marked and counted block by block, the
// generator already past their words: ecrire_positions writes them later wherever the
// caller wants (a zone's slot of a merged array), redrawing each block's words.
struct positions_marquees {
  static constexpr std::size_t candidats_par_bloc = plan_flux::candidats_par_bloc;
  nuage_candidats nuage{};
  std::size_t n_candidats = 0;
  blocs_de_mots<plan_flux::mots_par_bloc_candidats> blocs;  // x, y, size of each candidate
  std::vector<uint8_t> masques;                 // one bit per candidate: kept
  std::vector<std::size_t> places;              // kept candidates before each block
  std::size_t n_gardees() const { return places.empty() ? 0 : places.back(); }
};

// Sets bit k of masque (zeroed, positions_marquees::candidats_par_bloc/8 bytes) for each
// candidate k < n of the words mots (three a candidate, in the order x, y, size) whose
// support reaches a node of g's grid; returns their count. Uses the vector forms formes
// allows.
std::size_t marquer_candidats(const nuage_candidats& g, const uint32_t* mots, std::size_t n,
                              uint8_t* masque, jeu_instructions formes);

// Candidate k of the words mots with its node ranges on g's grid (meaningful when it
// reaches a node): the record tirer_positions appends for it.
void position_candidat(const nuage_candidats& g, const uint32_t* mots, std::size_t k,
                       position_tiree& p);

// The threaded path's first half of tirer_positions: draws N candidates of g from the
// generator alea (which stands after them), marking those that reach a node and for
// which garder holds (when given; it must only read).
void marquer_positions(portee_appel& portee, generateur& alea, int32_t N,
                       const nuage_candidats& g, const critere_position* garder,
                       positions_marquees& marquees);

// Writes the marked candidates in order from sortie on (marquees.n_gardees() records),
// on threads; the generator is left alone.
void ecrire_positions(portee_appel& portee, const positions_marquees& marquees,
                      position_tiree* sortie);

// The node ranges of the pulse (x, y, r) into p (its centre and size too); false, with
// p's ranges unspecified, when it covers no node.
bool noeuds_couverts(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                     position_tiree& p);

// Appends the pulse with its node ranges and returns 1, or returns 0 when it covers no node.
int32_t zone_influence(double x, double y, double r, int32_t nx, int32_t ny, double dx,
                       liste_positions& liste);

// Keeps, in order, the positions for which garder holds. On the threaded path the tests
// run on threads (garder must only read), then the kept positions move down in order.
template <class Critere>
void garder_positions(portee_appel& portee, liste_positions& liste, Critere&& garder) {
  const std::size_t n = liste.size();
  std::size_t gardees = 0;
  if (portee.simple() || portee.fils().n_fils <= 1) {
    for (std::size_t k = 0; k < n; ++k)
      if (garder(liste[k])) liste[gardees++] = liste[k];
  } else {
    std::vector<unsigned char> gardee(n);
    pour_chaque_bloc(portee, n, 1024, [&](std::size_t debut, std::size_t fin) {
      for (std::size_t k = debut; k < fin; ++k) gardee[k] = garder(liste[k]) ? 1 : 0;
    });
    for (std::size_t k = 0; k < n; ++k)
      if (gardee[k] != 0) liste[gardees++] = liste[k];
  }
  liste.resize(gardees);
}

}  // namespace cascade
