#pragma once
// Fields with known statistics for the estimator tests.
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace analyse_essai {

// The deterministic binomial cascade of n levels on 2^n x 2^n nodes: each box splits
// into four whose weights are poids (column-major 2 x 2), so a box of side 2^(n - j)
// holds the product of j weights and every product appears equally often.
inline std::vector<double> cascade_binomiale(int n, const double poids[4]) {
  std::vector<double> champ{1.0};
  std::size_t cote = 1;
  for (int niveau = 0; niveau < n; ++niveau) {
    std::vector<double> fin(4 * cote * cote);
    for (std::size_t j = 0; j < 2 * cote; ++j)
      for (std::size_t i = 0; i < 2 * cote; ++i)
        fin[i + j * 2 * cote] = champ[i / 2 + (j / 2) * cote] * poids[(i % 2) + 2 * (j % 2)];
    champ.swap(fin);
    cote *= 2;
  }
  return champ;
}

// K(q) of that cascade: log2 of the mean of the weights to the power q.
inline double K_binomial(double q, const double poids[4]) {
  double s = 0.0;
  for (int k = 0; k < 4; ++k) s += std::pow(poids[k], q);
  return std::log2(s / 4.0);
}

// Independent uniform values in [0.5, 1.5).
inline std::vector<double> bruit(std::size_t n, unsigned graine) {
  std::mt19937 gen(graine);
  std::uniform_real_distribution<double> u(0.5, 1.5);
  std::vector<double> v(n);
  for (double& x : v) x = u(gen);
  return v;
}

}  // namespace analyse_essai
