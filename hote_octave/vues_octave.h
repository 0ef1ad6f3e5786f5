#pragma once
// Octave's input values seen as the plug-ins' input views, without copying their data.
#include <memory>
#include <vector>

#include <octave/oct.h>

#include "hote/interface.h"

namespace cascade::hote_octave {

// The views of one call's inputs. Each view addresses the data of an array that this
// record keeps alive (sharing the input's storage: a full array is never copied; a
// scalar, a range or a diagonal matrix is made full once, as any reader of it would).
// The arrays are kept as arrays: an octave_value made of a 1 × 1 array would turn it
// into a scalar of its own and release the storage the view addresses.
struct tableau_garde {
  virtual ~tableau_garde() = default;
};
template <class Tableau>
struct tableau_garde_de final : tableau_garde {
  explicit tableau_garde_de(Tableau t) : tableau(std::move(t)) {}
  Tableau tableau;
};

struct vues_entrees {
  std::vector<hote::vue_entree> vues;
  std::vector<std::unique_ptr<tableau_garde>> gardees;  // the full arrays the views address
};

vues_entrees voir_entrees(const octave_value_list& args);

}  // namespace cascade::hote_octave
