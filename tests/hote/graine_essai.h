#pragma once
// Known seeds for plug-in calls, given as a user gives them: through CASCADE_GRAINE,
// for the life of a guard, after which the variable is as it was.
#include <cstdint>
#include <string>

#include "hote/environnement_essai.h"

namespace essai {

// While it lives, the simulation and zoom calls seed with graine at every call.
class graine_imposee {
 public:
  explicit graine_imposee(uint32_t graine) : variable_("CASCADE_GRAINE", std::to_string(graine).c_str()) {}
  // Another value of the variable, given as it is (a malformed one, say).
  explicit graine_imposee(const char* valeur) : variable_("CASCADE_GRAINE", valeur) {}
  void changer(uint32_t graine) const { variable_.poser(std::to_string(graine).c_str()); }
  void changer(const char* valeur) const { variable_.poser(valeur); }

 private:
  variable_posee variable_;
};

// While it lives, the calls seed from the clock (CASCADE_GRAINE unset).
class graine_de_l_horloge {
  variable_posee variable_{"CASCADE_GRAINE", nullptr};
};

}  // namespace essai
