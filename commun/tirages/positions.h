#pragma once
// The Poisson pulse cloud in position and scale space, and the node ranges of a pulse.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/alea.h"
#include "parallele/parallele.h"
#include "tirages/tirage.h"

namespace cascade {

// The constants of one cloud: the widened rectangle of the centres, 1/r_min² and c, and
// the grid the candidates are tested against.
struct nuage {
  double largeur, hauteur, gauche, bas, inverse, c, dx;
  int32_t nx, ny;
};

nuage preparer_nuage(double x0, double x1, double y0, double y1, double c, double r_min,
                     double r_max, double dx, int32_t nx, int32_t ny);

// Candidates of one block of the threaded draw, which takes the stream in blocks of
// 3·candidats_par_bloc words.
inline constexpr std::size_t candidats_par_bloc =
    static_cast<std::size_t>(mots_etat_mt) * 32 / 3;

// Sets bit k of masque (zeroed, candidats_par_bloc/8 bytes) for each candidate k < n of
// the words mots (three a candidate, in the order x, y, size) whose support reaches a
// node of g's grid; returns their count.
std::size_t marquer_candidats(const nuage& g, const uint32_t* mots, std::size_t n,
                              uint8_t* masque);

// Candidate k of the words mots with its node ranges on g's grid (meaningful when it
// reaches a node): the record tirer_positions appends for it.
void position_candidat(const nuage& g, const uint32_t* mots, std::size_t k, position_tiree& p);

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

// Draws N candidates centred on [x0 - r_max/2, x1 + r_max/2) × [y0 - r_max/2,
// y1 + r_max/2) with 1/r² uniform, c = 1/r_min² - 1/r_max², and appends those whose
// square support reaches a node of the nx × ny grid of step dx. The threaded path grows
// the list by exactly the retained count; the plain path appends one pulse at a time.
void tirer_positions(int32_t N, double x0, double x1, double y0, double y1, double c,
                     double r_min, double r_max, double dx, liste_positions& liste,
                     int32_t nx, int32_t ny);

// The same draw keeping only the retained candidates for which garder holds, in order:
// the list then holds what tirer_positions followed by garder_positions(liste, garder)
// would leave. The threaded path tests each candidate on its block's thread, before
// the list grows by the count kept.
void tirer_positions(int32_t N, double x0, double x1, double y0, double y1, double c,
                     double r_min, double r_max, double dx, liste_positions& liste,
                     int32_t nx, int32_t ny, critere_position garder);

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
void garder_positions(liste_positions& liste, Critere&& garder) {
  const std::size_t n = liste.size();
  std::size_t gardees = 0;
  if (reglage_courant().chemin == chemin_calcul::simple || reglage_courant().n_fils <= 1) {
    for (std::size_t k = 0; k < n; ++k)
      if (garder(liste[k])) liste[gardees++] = liste[k];
  } else {
    std::vector<unsigned char> gardee(n);
    pour_chaque_bloc(n, 1024, [&](std::size_t debut, std::size_t fin) {
      for (std::size_t k = debut; k < fin; ++k) gardee[k] = garder(liste[k]) ? 1 : 0;
    });
    for (std::size_t k = 0; k < n; ++k)
      if (gardee[k] != 0) liste[gardees++] = liste[k];
  }
  liste.resize(gardees);
}

}  // namespace cascade
