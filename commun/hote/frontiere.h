#pragma once
// The boundary between a plug-in and its host: under MATLAB and Octave no C++ exception
// other than the host's own error may leave mexFunction, so a failed allocation becomes
// a clear error message here, and so does a refusal found while computing. Both are
// reported once the computation has unwound, so its working memory is already released
// whatever the host's error does. Only these are caught: the host's error passes through
// untouched. Every error of a plug-in carries its identifier "cascade:<plug-in>", so that
// callers can catch them by identifier; the texts are the plug-in's messages as they are.
#include <new>
#include <stdexcept>

#include "mex.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"

namespace cascade {

inline constexpr const char* message_memoire = "Memoire insuffisante !";

// The identifier of the convergence warning, which users may silence.
inline constexpr const char* identifiant_convergence = "cascade:convergence";
// The identifier of the warnings about the thread and vector settings.
inline constexpr const char* identifiant_fils = "cascade:fils";

// Ends the call with the plug-in's error: its identifier and the message as it is.
inline void echouer(const char* identifiant, const char* message) {
  mexErrMsgIdAndTxt(identifiant, "%s", message);
}

// A refusal found inside executer_protege: ends the call with its message.
struct refus {
  const char* message;
};
[[noreturn]] inline void refuser(const char* message) { throw refus{message}; }

// The thread and vector settings of this call, read from the environment once the
// inputs are accepted: an ignored value, and a thread count brought down to the ceiling,
// are reported as warnings, then the settings are fixed.
inline void regler_fils() {
  const reglage_fils reglage = lire_reglage_fils();
  if (reglage.fils_plafonnes)
    mexWarnMsgIdAndTxt(identifiant_fils, avertissement_plafond_fils, static_cast<int>(reglage.n_fils));
  if (reglage.avertissement != nullptr)
    mexWarnMsgIdAndTxt(identifiant_fils, "%s", reglage.avertissement);
  fixer_reglage_fils(reglage);
  const reglage_simd simd = lire_reglage_simd();
  if (simd.avertissement != nullptr)
    mexWarnMsgIdAndTxt(identifiant_fils, "%s", simd.avertissement);
  fixer_jeu_instructions(simd.plafond);
}

// Runs the call's computation; its threads are joined before it reports anything.
template <class Calcul>
void executer_protege(const char* identifiant, Calcul&& calcul) {
  const char* message = nullptr;
  try {
    const portee_appel portee;
    calcul();
  } catch (const refus& r) {
    message = r.message;
  } catch (const std::bad_alloc&) {
    message = message_memoire;
  } catch (const std::length_error&) {
    message = message_memoire;
  }
  if (message != nullptr) echouer(identifiant, message);
}

}  // namespace cascade
