/*
 * Default host services: the system clock, and settings from the process environment, null when
 * unset.
 */
#include "hote/interface.h"

#include <cstdlib>
#include <ctime>

namespace cascade::hote {

std::uint32_t hote_appel::horloge_secondes() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

const char* hote_appel::variable(const char* nom) { return std::getenv(nom); }

}  // namespace cascade::hote
