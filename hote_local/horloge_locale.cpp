// Under our own host the plug-ins read the host's clock, which tests may fix.
#include "hote/horloge.h"
#include "hote_local.h"

namespace cascade {

uint32_t horloge_secondes() { return hote_local::horloge(); }

}  // namespace cascade
