#pragma once
// The in-memory array of our host: column-major data, zero-filled at creation.
#include <cstddef>
#include <vector>

#include "mex.h"

struct mxArray_tag {
  mxClassID classe = mxDOUBLE_CLASS;
  bool complexe = false;
  std::size_t m = 0;
  std::size_t n = 0;
  std::vector<double> reel;       // storage in doubles, so any element type stays aligned
  std::vector<double> imaginaire;
};

namespace hote_local {

std::size_t taille_element(mxClassID classe);
mxArray* creer_tableau(std::size_t m, std::size_t n, mxClassID classe, bool complexe);

// The arrays created during the current call, released unless they are returned.
void debut_appel();
std::vector<mxArray*> fin_appel();
void detruire(mxArray* a);

}  // namespace hote_local
