#pragma once
// The boundary between a plug-in and its host: under MATLAB and Octave no C++ exception
// other than the host's own error may leave mexFunction, so a failed allocation becomes
// a clear error message here. Only std::bad_alloc and std::length_error are caught: the
// host's error (thrown by mexErrMsgTxt) passes through untouched.
#include <new>
#include <stdexcept>

#include "mex.h"

namespace cascade {

inline constexpr const char* message_memoire = "Memoire insuffisante !";

template <class Calcul>
void executer_protege(Calcul&& calcul) {
  bool memoire_epuisee = false;
  try {
    calcul();
  } catch (const std::bad_alloc&) {
    memoire_epuisee = true;
  } catch (const std::length_error&) {
    memoire_epuisee = true;
  }
  if (memoire_epuisee) mexErrMsgTxt(message_memoire);
}

}  // namespace cascade
