#pragma once
// The uniform generator (MT19937, reference form) and the Gaussian generator built on it.
// Their state is a record (generateur) that the caller owns and passes down: the call
// context holds one (contexte/contexte.h), and each plug-in module keeps its own.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallele/processeur.h"

namespace cascade {

// Words of MT19937's state block.
inline constexpr int32_t mots_etat_mt = 624;

// A copy of the uniform generator: the state block and the index of the next word to
// temper (above 623: the block must be regenerated first).
struct etat_mt {
  uint32_t mt[mots_etat_mt];
  int32_t mti;
};

// Seeds e as rand_init seeds a generator: the first word drawn from it is the first
// one randu returns after rand_init(g, graine).
void semer_etat(etat_mt& e, uint32_t graine);

// The Gaussian cache of randn: a second value waiting, and that value.
struct cache_gaussien {
  uint8_t valeur_disponible;
  double autre_valeur;
};

// A uniform generator with the word order of a double it was seeded on, the Gaussian
// cache of randn, and the vector forms its draws may use (the call's, set by whoever
// takes it for a call; they change no word). All zero until first seeded.
struct generateur {
  etat_mt etat{{}, 0};
  int32_t architecture = 0;
  cache_gaussien cache{0, 0.0};
  jeu_instructions formes = jeu_instructions::base;
};

// Seeds g's uniform generator and records the word order of a double.
// Leaves the Gaussian cache untouched.
void rand_init(generateur& g, uint32_t graine);

// The next uniform value y·2^-32, y the next tempered 32-bit word: in [0, 1).
double randu(generateur& g);

// The next standard normal value (polar method, one value cached across calls).
double randn(generateur& g);

// Whether a Gaussian value is waiting in g's cache (for tests).
inline bool rand_valeur_disponible(const generateur& g) { return g.cache.valeur_disponible != 0; }

// The next n tempered words of the generator e, those n successive randu calls on it
// would consume, in their order, computed with the vector forms formes allows.
void tirer_mots(etat_mt& e, uint32_t* mots, std::size_t n, jeu_instructions formes);

// Advances e past n words without tempering them.
void sauter_mots(etat_mt& e, std::size_t n, jeu_instructions formes);

// tirer_mots on g's generator: mixing block and single draws keeps the stream.
inline void rand_mots(generateur& g, uint32_t* mots, std::size_t n) {
  tirer_mots(g.etat, mots, n, g.formes);
}

// The uniform value of a tempered word, y·2^-32 exactly: the value randu returns for it.
inline double uniforme_de_mot(uint32_t y) { return static_cast<double>(y) * 0x1p-32; }

// Appends to departs the starting states of consecutive blocks of mots_par_bloc words
// (the last one shorter) covering the next n_mots words of e, and advances e past them.
void reperer_blocs(etat_mt& e, std::size_t n_mots, std::size_t mots_par_bloc,
                   std::vector<etat_mt>& departs, jeu_instructions formes);

// The polar method on the words of one pair: each coordinate 2·u − 1, and the factor
// sqrt(−2·ln(s)/s) of an accepted pair (s = a² + b² < 1).
inline double coordonnee_polaire(double u) { return 2.0 * u - 1.0; }
inline double facteur_polaire(double s) { return std::sqrt(-2.0 * std::log(s) / s); }

// The pair (a, b) of words 2j and 2j + 1 and its s = a² + b², as randn forms them.
struct paire_polaire {
  double a, b, s;
};
inline paire_polaire paire(const uint32_t* mots, std::size_t j) {
  paire_polaire p;
  p.a = coordonnee_polaire(uniforme_de_mot(mots[2 * j]));
  p.b = coordonnee_polaire(uniforme_de_mot(mots[2 * j + 1]));
  p.s = p.a * p.a + p.b * p.b;
  return p;
}

}  // namespace cascade
