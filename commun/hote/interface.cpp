#include "hote/interface.h"

#include <ctime>

namespace cascade::hote {

std::uint32_t hote_appel::horloge_secondes() { return static_cast<std::uint32_t>(std::time(nullptr)); }

}  // namespace cascade::hote
