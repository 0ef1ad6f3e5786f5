#pragma once
// The validated request that simuler_cascade's entry derives from a test's inputs.
#include <gtest/gtest.h>

#include <vector>

#include "simuler_cascade/simulation.h"
#include "simuler_cascade/simulation_essai.h"

namespace essai_simulation {

// The request the simulation entry derives from the inputs of d.
struct requete {
  std::vector<tableau> entrees;  // the outline and profile the record points into
  cascade::parametres_simulation p;
};

inline void deriver(const demande& d, requete& q) {
  q.entrees = d.entrees();
  std::vector<cascade::hote::vue_entree> vues;
  for (const tableau& t : q.entrees) vues.push_back(hote_local::vue(t.get()));
  ASSERT_EQ(cascade::simuler_cascade::valider_entrees(5, static_cast<int>(vues.size()), vues.data(),
                                                      q.p),
            nullptr);
}

}  // namespace essai_simulation
