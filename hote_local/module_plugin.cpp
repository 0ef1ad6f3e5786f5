// The one entry of a module of our own host: its plug-in, which the host calls with
// views of its arrays.
#include "hote/interface.h"

extern "C" const cascade::hote::plugin* cascade_plugin() {
  return &cascade::hote::plugin_du_module();
}
