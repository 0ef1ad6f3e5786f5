#pragma once
// Where a call's seed comes from: the clock, or a value imposed through the environment.
#include <cstdint>

#include "alea/alea.h"

namespace cascade {

inline constexpr const char* variable_graine = "CASCADE_GRAINE";
inline constexpr const char* message_graine =
    "CASCADE_GRAINE doit etre un entier decimal de 0 a 4294967295 !";

struct choix_graine {
  bool imposee = false;  // CASCADE_GRAINE holds a seed
  uint32_t valeur = 0;
};

// Reads a seed written as a decimal integer from 0 to 4294967295 (digits only).
bool lire_entier_graine(const char* texte, uint32_t& valeur);

// Reads the call's CASCADE_GRAINE, texte (null when unset): unset leaves the clock in
// charge; a seed imposes itself; anything else gives message_graine. nullptr when sound.
const char* lire_graine(const char* texte, choix_graine& choix);

// The value a generator was last seeded with, if it has been seeded at all.
struct memoire_graine {
  bool deja_seme = false;
  uint32_t derniere_graine = 0;
};

// Seeds g for one call, m remembering its last seed: the imposed value at every call,
// which also empties the Gaussian cache, so that the call depends on its inputs and its
// seed alone; otherwise the clock reading, unless g was last seeded with that very
// value, in which case it goes on where the previous call left it, and the Gaussian
// cache is left alone.
void semer_generateur(generateur& g, memoire_graine& m, const choix_graine& choix,
                      uint32_t lecture_horloge);

}  // namespace cascade
