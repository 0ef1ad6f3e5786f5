#pragma once
// What the theory entry hands to the computation once every input has been checked, and
// the outputs it fills.
#include <vector>

#include "analyse/theorie.h"
#include "hote/interface.h"

namespace cascade::theorie_cascade {

// The two call forms: the inputs of a simulation, or a zone list.
enum class forme_appel { simulation, liste_zones };

struct demande_theorie {
  forme_appel forme = forme_appel::simulation;
  std::vector<modele_cascade> modeles;  // one per zone; one for a simulation
  double r_min = 0.0;
  std::vector<double> q{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
  double n_echantillons = 1.0;  // squares of side 1 covered by the ensemble
  domaine_theorie domaine;      // finite for a simulation, limit moments for a zone list
  double H = 0.0;               // order of the fractional integration of the flux
};

inline constexpr int sorties_theorie = 13;

// Checks the inputs in order and fills d. Returns the first failed check's message,
// nullptr when every input is sound. Creates no output.
const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_theorie& d);

// Prepares every model of d in place, computes its theory and creates the first
// max(nlhs, 1) outputs.
void ecrire_theorie(demande_theorie& d, int nlhs, hote::hote_appel& hote);

}  // namespace cascade::theorie_cascade
