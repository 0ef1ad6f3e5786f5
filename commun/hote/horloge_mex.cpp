/*
 * Gives the system clock's seconds, reduced modulo 2^32 by the cast.
 */
#include "hote/horloge.h"

#include <ctime>

namespace cascade {

uint32_t horloge_secondes() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace cascade
