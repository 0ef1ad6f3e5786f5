#pragma once
// The zoom plug-in: refines a frame of a simulation down to a smaller pulse size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alea/graine.h"
#include "contexte/contexte.h"
#include "hote/interface.h"
#include "parallele/parallele.h"
#include "tirages/positions.h"
#include "tirages/sorties.h"
#include "tirages/tirage.h"
#include "zones/zones.h"

namespace cascade::zoomer_cascade {

// What the checked inputs give the pipeline. The draws and the list are the caller's
// arrays: the pipeline copies them before any change.
struct demande_zoom {
  double x_cadre = 0.0, y_cadre = 0.0, largeur = 0.0, hauteur = 0.0;
  double dx = 0.0, r_min = 0.0, r_min_prec = 0.0;
  double c = 0.0;  // 1/r_min² - 1/r_min_prec²
  int32_t nx = 0, ny = 0;
  simulation_lue simulation;
  choix_graine graine;  // the seed imposed by the environment, if any
};

// Checks the inputs in order into d: the first failure's message, nullptr when sound.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_zoom& d);

// The whole zoom after validation: outputs 1, 2, 3 (and 4, 5 when nlhs is 5) created
// through the host.
void zoomer(portee_appel& portee, contexte_appel& contexte, const demande_zoom& demande,
            int nlhs, hote::hote_appel& hote);

// The old draws as the zoom works on them, first written by a copy.
using tirages_anciens = std::vector<tirage, allocateur_sans_zero<tirage>>;

// The new pulses of one zone: the plain path's list, or the threaded path's marked draw,
// written once the draw count is known straight into the zone's slot of the merged array.
struct positions_zone {
  liste_positions liste;
  positions_marquees marquees;
  bool marquee = false;
  std::size_t taille() const { return marquee ? marquees.n_gardees() : liste.size(); }
};

// Whether (x, y) lies in zone z's box widened by m on every side and inside its outline:
// the test of the ancestor mask.
bool dans_zone_elargie(const zone& z, double m, double x, double y);

// Keeps in liste only the positions inside zone k and all its ancestors (each with its
// box widened by r_min_prec/2), the outermost ancestor filtering first.
void dans_masque(portee_appel& portee, const std::vector<zone>& zones, double r_min_prec, int32_t k,
                 liste_positions& liste);

// Copies n records to destination: on the threaded path in blocks on threads, so that
// the fresh pages of a large merged array are touched on every core.
template <class T>
void copier_enregistrements(portee_appel& portee, const T* source, std::size_t n, T* destination) {
  if (portee.simple()) {
    std::copy(source, source + n, destination);
    return;
  }
  pour_chaque_bloc(portee, n, 16384, [&](std::size_t debut, std::size_t fin) {
    std::copy(source + debut, source + fin, destination + debut);
  });
}

// Draw records of zone j at index k of tirages, its positions at index k of fusion;
// advances k by their count. A marked draw is written there and then released.
void tirage_multiplieurs(portee_appel& portee, generateur& alea, std::vector<positions_zone>& listes, position_tiree* fusion,
                         tirage* tirages, const std::vector<zone>& zones, int32_t j,
                         int32_t& k);

// New pulses of every zone in turn: candidate count, draw, own outline, ancestors,
// later zones. The plain path filters the drawn list once per test, in that order; the
// threaded path tests each candidate against them all as it is drawn, on its block's
// thread, and marks the same positions, to be written in the same order.
void tirer_nouvelles_positions(portee_appel& portee, generateur& alea, const demande_zoom& demande, const std::vector<zone>& zones,
                               std::vector<positions_zone>& listes);

// Old draws kept on the new grid, compacted in input order at the head of anciens,
// shifted into frame coordinates, with their positions in liste_anciens. A draw whose
// zone the framing removed (zone_gardee false for its original zone) is dropped.
// Counts the kept draws per zone and lowers n_shapers_courant for every dropped shaper.
void garder_anciens_tirages(portee_appel& portee, const demande_zoom& demande, tirages_anciens& anciens,
                            const std::vector<int16_t>& zone_initiale,
                            const std::vector<bool>& zone_gardee, std::vector<zone>& zones,
                            liste_positions& liste_anciens, int32_t& n_shapers_courant);

// Removes the zones left without any pulse (or marks them vide when a later zone is
// their child), renumbering the kept old draws.
void retirer_zones_vides(tables_zones& tables, std::vector<positions_zone>& listes,
                         tirages_anciens& anciens, int32_t n_anciens);

}  // namespace cascade::zoomer_cascade
