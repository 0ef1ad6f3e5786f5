#pragma once
// The error boundary of a plug-in's call: a failed allocation becomes a clear message
// here, and so does a refusal found while computing. Both are returned once the
// computation has unwound, so its working memory is already released when the glue
// raises its host's error (with the plug-in's identifier "cascade:<plug-in>" and the
// message as it is). Only these are caught: an error the host raises while creating an
// output passes through untouched, to its own glue.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "hote/interface.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"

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

// The thread and vector settings of this call, read from the call's settings once the
// inputs are accepted: an ignored value, and a thread count brought down to the ceiling,
// are reported as warnings, then the settings are fixed.
inline void regler_fils(hote::hote_appel& hote) {
  const reglage_fils reglage =
      lire_reglage_fils(hote.variable("CASCADE_THREADS"), hote.variable("CASCADE_CHEMIN"));
  if (reglage.fils_plafonnes) {
    char texte[128];
    std::snprintf(texte, sizeof texte, avertissement_plafond_fils,
                  static_cast<int>(reglage.n_fils));
    hote.avertir(identifiant_fils, texte);
  }
  if (reglage.avertissement != nullptr) hote.avertir(identifiant_fils, reglage.avertissement);
  fixer_reglage_fils(reglage);
  const reglage_simd simd = lire_reglage_simd(hote.variable("CASCADE_SIMD"));
  if (simd.avertissement != nullptr) hote.avertir(identifiant_fils, simd.avertissement);
  fixer_jeu_instructions(simd.plafond);
}

// Runs the call's computation; its threads are joined before it reports anything.
template <class Calcul>
hote::issue_appel executer_protege(Calcul&& calcul) {
  try {
    const portee_appel portee;
    calcul();
  } catch (const refus& r) {
    return {r.message};
  } catch (const std::bad_alloc&) {
    return {message_memoire};
  } catch (const std::length_error&) {
    return {message_memoire};
  }
  return {};
}

}  // namespace cascade
