#pragma once
// Shared checks of the tool tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hote_local.h"

namespace outils_test {

// The call ends through the host's error with exactly this message, returns nothing and
// leaves no array behind.
inline void attendre_refus(const hote_local::module& m, int nlhs,
                           const std::vector<const mxArray*>& entrees, const std::string& message) {
  const std::size_t avant = hote_local::tableaux_vivants();
  const hote_local::resultat r = m.appeler(nlhs, entrees);
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message, message);
  EXPECT_TRUE(r.sorties.empty());
  EXPECT_EQ(hote_local::tableaux_vivants(), avant);
}

// A call that must succeed.
inline hote_local::resultat appeler_sans_erreur(const hote_local::module& m, int nlhs,
                                                const std::vector<const mxArray*>& entrees) {
  hote_local::resultat r = m.appeler(nlhs, entrees);
  EXPECT_FALSE(r.exception_etrangere);
  EXPECT_FALSE(r.erreur) << r.message;
  return r;
}

}  // namespace outils_test
