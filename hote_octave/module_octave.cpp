// The native Octave module of one plug-in, compiled once per plug-in with its name
// (CASCADE_NOM_PLUGIN) and its help text (aide_plugin.h, made from mex/<name>/<name>.m).
#include <octave/oct.h>

#include "aide_plugin.h"
#include "appel_octave.h"

DEFUN_DLD(CASCADE_NOM_PLUGIN, args, nargout, cascade::hote_octave::aide_plugin) {
  return cascade::hote_octave::appeler_plugin(cascade::hote::plugin_du_module(), args, nargout);
}
