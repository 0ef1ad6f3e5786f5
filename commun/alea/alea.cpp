#include "alea/alea.h"

#include <cmath>
#include <cstring>

namespace cascade {
namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
constexpr uint32_t masque_haut = 0x80000000u;
constexpr uint32_t masque_bas = 0x7fffffffu;

uint32_t mt[N];
int32_t mti = 0;
int32_t architecture = 0;
uint8_t valeur_disponible = 0;
double autre_valeur = 0.0;

// Word order of a double on this machine: 1 when the high-order word comes first,
// 0 when it comes second, 2 otherwise.
int32_t ordre_des_mots() {
  const double un = 1.0;
  uint32_t mots[2];
  std::memcpy(mots, &un, sizeof un);
  if (mots[0] == 0x3ff00000u && mots[1] == 0u) return 1;
  if (mots[1] == 0x3ff00000u && mots[0] == 0u) return 0;
  return 2;
}

void regenerer() {
  int k = 0;
  uint32_t y;
  for (; k < N - M; ++k) {
    y = (mt[k] & masque_haut) | (mt[k + 1] & masque_bas);
    mt[k] = mt[k + M] ^ (y >> 1) ^ mag01[y & 0x1u];
  }
  for (; k < N - 1; ++k) {
    y = (mt[k] & masque_haut) | (mt[k + 1] & masque_bas);
    mt[k] = mt[k + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1u];
  }
  y = (mt[N - 1] & masque_haut) | (mt[0] & masque_bas);
  mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1u];
  mti = 0;
}

}  // namespace

void rand_init(uint32_t graine) {
  mt[0] = graine;
  for (int k = 1; k < N; ++k) {
    mt[k] = 1812433253u * (mt[k - 1] ^ (mt[k - 1] >> 30)) + static_cast<uint32_t>(k);
  }
  mti = N;
  architecture = ordre_des_mots();
}

double randu() {
  if (mti > N - 1) regenerer();
  uint32_t y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  if (architecture == 2) return static_cast<double>(y) * 2.3283064365386963e-10;
  // 1 + y·2^-32 assembled from its two words, then 1 subtracted: exact.
  uint32_t mots[2];
  const uint32_t haut = 0x3ff00000u | (y >> 12);
  const uint32_t bas = y << 20;
  mots[architecture == 1 ? 0 : 1] = haut;
  mots[architecture == 1 ? 1 : 0] = bas;
  double un_plus;
  std::memcpy(&un_plus, mots, sizeof un_plus);
  return un_plus - 1.0;
}

double randn() {
  if (valeur_disponible) {
    valeur_disponible = 0;
    return autre_valeur;
  }
  double a, b, s;
  do {
    a = 2.0 * randu() - 1.0;
    b = 2.0 * randu() - 1.0;
    s = a * a + b * b;
  } while (s >= 1.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  autre_valeur = a * f;
  valeur_disponible = 1;
  return b * f;
}

bool rand_valeur_disponible() { return valeur_disponible != 0; }

}  // namespace cascade
