#pragma once
#include <cstdint>

namespace cascade {

// Calendar time in whole seconds: the seed of every simulation and zoom call.
// Under MATLAB and Octave it is time(); our own host lets tests fix it.
uint32_t horloge_secondes();

}  // namespace cascade
