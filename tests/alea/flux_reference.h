#pragma once
// The reference random stream, recomputed independently of the library: MT19937's
// 32-bit words scaled by 2^-32, and the polar method on them (second uniform's value
// first, the first uniform's value cached).
#include <cmath>
#include <random>

namespace essai {

inline double uniforme(std::mt19937& g) { return std::ldexp(static_cast<double>(g()), -32); }

struct gaussienne_reference {
  std::mt19937& g;
  bool en_attente = false;
  double attente = 0.0;
  double operator()() {
    if (en_attente) {
      en_attente = false;
      return attente;
    }
    double a, b, s;
    do {
      a = 2.0 * uniforme(g) - 1.0;
      b = 2.0 * uniforme(g) - 1.0;
      s = a * a + b * b;
    } while (s >= 1.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    attente = a * f;
    en_attente = true;
    return b * f;
  }
};

}  // namespace essai
