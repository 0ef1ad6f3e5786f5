// The body of one simulation, run once every input has been checked.
#include "simulation.h"

namespace cascade {

// The pipeline arrives with the field accumulation and the zone list; until then the
// call ends after its checks.
void simuler(const parametres_simulation&, int, mxArray*[]) {}

}  // namespace cascade
