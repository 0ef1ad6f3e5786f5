#pragma once
// Known seeds for plug-in calls, given as a user gives them: through CASCADE_GRAINE.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace essai {

// The next simulation and zoom calls seed with graine, at every call.
inline void imposer_graine(uint32_t graine) {
  setenv("CASCADE_GRAINE", std::to_string(graine).c_str(), 1);
}

// The clock seeds again.
inline void liberer_graine() { unsetenv("CASCADE_GRAINE"); }

}  // namespace essai
