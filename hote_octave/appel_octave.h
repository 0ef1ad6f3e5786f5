#pragma once
// One call of a plug-in from a native Octave module: Octave's inputs as views, the
// outputs created as Octave's own arrays that the plug-in fills in place, its warnings
// and printed text passed to Octave as they come, and a refusal raised as Octave's
// error once the computation has unwound, every output made before it released.
#include <octave/oct.h>

#include "hote/interface.h"

namespace cascade::hote_octave {

// Runs the plug-in on args for nargout results (Octave's count: 0 for a statement, whose
// first result, when made, becomes ans) and returns the results it made.
octave_value_list appeler_plugin(const hote::plugin& plugin, const octave_value_list& args, int nargout);

}  // namespace cascade::hote_octave
