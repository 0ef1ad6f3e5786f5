/*
 * Turns a set of simulation inputs into host arrays, runs the plug-in on them under an imposed
 * seed, and copies the outputs into plain vectors. A demande builds the arrays, appeler passes
 * them to a module the caller has loaded, and tirages_de reads a pulse matrix back as records.
 * simuler_entier chains these steps with a module of its own.
 */
#pragma once
// Calling simuler_cascade from tests and reading back what it returns.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "alea/flux_reference.h"
#include "hote/graine_essai.h"
#include "hote_local.h"
#include "tirages/tirage.h"

namespace essai_simulation {

using hote_local::tableau;

struct demande {
  double x_max = 1.5, y_max = 1.0, r_min = 0.1, dx = 0.05;
  double type_loi = 2;
  std::vector<double> parametres{1.0, 0.0, 1.0};
  double motif = 2, angle = 0;
  tableau forme;  // ninth input, when set

  // The order is the plug-in's positional order: eight arrays, or nine with forme, which is copied
  // so that the demande keeps its own. The caller must keep the vector alive while it uses the raw
  // pointers.
  std::vector<tableau> entrees() const {
    std::vector<tableau> e;
    e.push_back(hote_local::scalaire(x_max));
    e.push_back(hote_local::scalaire(y_max));
    e.push_back(hote_local::scalaire(r_min));
    e.push_back(hote_local::scalaire(dx));
    e.push_back(hote_local::scalaire(type_loi));
    e.push_back(hote_local::ligne(parametres));
    e.push_back(hote_local::scalaire(motif));
    e.push_back(hote_local::scalaire(angle));
    if (forme) e.push_back(hote_local::copie(forme.get()));
    return e;
  }
};

inline hote_local::resultat appeler(const hote_local::module& m, const demande& d, int nlhs,
                                    uint32_t graine) {
  // Named, so that the seed object lives until the call has returned.
  const essai::graine_imposee g(graine);
  const std::vector<tableau> e = d.entrees();
  std::vector<const mxArray*> p;
  for (const tableau& t : e) p.push_back(t.get());
  return m.appeler(nlhs, p);
}

inline std::vector<cascade::tirage> tirages_de(const mxArray* matrice) {
  std::vector<cascade::tirage> t(mxGetN(matrice));
  // Each column is one record, so the rows must fill exactly one cascade::tirage. An empty matrix
  // skips the copy.
  if (!t.empty()) std::memcpy(t.data(), mxGetPr(matrice), t.size() * sizeof(cascade::tirage));
  return t;
}

using essai::uniforme;

// A whole seeded simulation's five outputs, as doubles.
struct simulation_entiere {
  std::vector<double> Qr, T, Z, x, y;
};

inline simulation_entiere simuler_entier(const demande& d, uint32_t graine) {
  const hote_local::module m("simuler_cascade");
  const hote_local::resultat r = appeler(m, d, 5, graine);
  EXPECT_FALSE(r.erreur) << r.message;
  simulation_entiere s;
  // EXPECT_FALSE does not stop the function; without this return the outputs of a failed call
  // would be read.
  if (r.erreur) return s;
  s.Qr = hote_local::valeurs(r.sorties[0].get());
  s.T = hote_local::valeurs(r.sorties[1].get());
  s.Z = hote_local::valeurs(r.sorties[2].get());
  s.x = hote_local::valeurs(r.sorties[3].get());
  s.y = hote_local::valeurs(r.sorties[4].get());
  return s;
}

}  // namespace essai_simulation
