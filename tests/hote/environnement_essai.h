#pragma once
// Process state that a test changes for a while and gives back as it found it: an
// environment variable, our host's clock. Tests must leave the process unchanged
// (principal.cpp checks it), whatever their assertions stop.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "hote_local.h"

namespace essai {

// An environment variable set to valeur (unset for nullptr) while the object lives,
// then given back the value it had before.
class variable_posee {
 public:
  variable_posee(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) ancienne_ = v;
    poser(valeur);
  }
  ~variable_posee() { poser(ancienne_ ? ancienne_->c_str() : nullptr); }
  variable_posee(const variable_posee&) = delete;
  variable_posee& operator=(const variable_posee&) = delete;

  void poser(const char* valeur) const {
    if (valeur == nullptr) unsetenv(nom_.c_str());
    else setenv(nom_.c_str(), valeur, 1);
  }

 private:
  std::string nom_;
  std::optional<std::string> ancienne_;
};

// Our host's clock fixed while the object lives, then the real clock again.
class horloge_figee {
 public:
  explicit horloge_figee(uint32_t secondes) { fixer(secondes); }
  ~horloge_figee() { hote_local::liberer_horloge(); }
  horloge_figee(const horloge_figee&) = delete;
  horloge_figee& operator=(const horloge_figee&) = delete;

  void fixer(uint32_t secondes) const { hote_local::fixer_horloge(secondes); }
};

}  // namespace essai
