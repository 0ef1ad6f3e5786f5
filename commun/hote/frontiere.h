#pragma once
// The error boundary of a plug-in's call: a failed allocation becomes a clear message
// here, and so does a refusal found while computing. Both are returned once the
// computation has unwound, so its working memory is already released when the glue
// raises its host's error (with the plug-in's identifier "cascade:<plug-in>" and the
// message as it is). Only these are caught: an error the host raises while creating an
// output passes through untouched, to its own glue.
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "contexte/contexte.h"
#include "hote/interface.h"
#include "parallele/parallele.h"

namespace cascade {

inline constexpr const char* message_memoire = "Memoire insuffisante !";

// The identifier of the convergence warning, which users may silence.
inline constexpr const char* identifiant_convergence = "cascade:convergence";
// The identifier of the warnings about the thread and vector settings.
inline constexpr const char* identifiant_fils = "cascade:fils";

// A refusal found inside executer_protege: ends the call with its message.
struct refus {
  const char* message;
};
[[noreturn]] inline void refuser(const char* message) { throw refus{message}; }

// The compute settings of this call, read from the call's settings once the inputs are
// accepted: an ignored value, and a thread count brought down to the ceiling, are
// reported as warnings.
inline reglage_calcul regler_fils(hote::hote_appel& hote) {
  const reglage_lu lu = lire_reglage_calcul(hote.variable("CASCADE_THREADS"),
                                            hote.variable("CASCADE_CHEMIN"),
                                            hote.variable("CASCADE_SIMD"));
  for (const std::string& texte : lu.avertissements) hote.avertir(identifiant_fils, texte.c_str());
  return lu.reglage;
}

// Runs calcul(portee) (or calcul() when it takes no scope) in a call scope of the
// settings reglage (by default the module's, for a call that reads none); its threads
// are joined before it reports anything.
template <class Calcul>
hote::issue_appel executer_protege(const reglage_calcul& reglage, Calcul&& calcul) {
  try {
    portee_appel portee(reglage);
    if constexpr (std::is_invocable_v<Calcul&, portee_appel&>) calcul(portee);
    else calcul();
  } catch (const refus& r) {
    return {r.message};
  } catch (const std::bad_alloc&) {
    return {message_memoire};
  } catch (const std::length_error&) {
    return {message_memoire};
  }
  return {};
}
template <class Calcul>
hote::issue_appel executer_protege(Calcul&& calcul) {
  return executer_protege(etat_du_module().reglage, calcul);
}

}  // namespace cascade
