#pragma once
// The uniform generator (MT19937, reference form) and the Gaussian generator built on it.
// The state is module-level: each plug-in module has its own.
#include <cstdint>

namespace cascade {

// Seeds the uniform generator and records the word order of a double.
// Leaves the Gaussian cache untouched.
void rand_init(uint32_t graine);

// The next uniform value y·2^-32, y the next tempered 32-bit word: in [0, 1).
double randu();

// The next standard normal value (polar method, one value cached across calls).
double randn();

// Whether a Gaussian value is waiting in the cache (for tests).
bool rand_valeur_disponible();

}  // namespace cascade
