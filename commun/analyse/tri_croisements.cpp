#include "analyse/tri_croisements.h"

#include <algorithm>
#include <cmath>

namespace cascade {
namespace {

// Fewer values than this are sorted by comparison; a bucket of more than seau_tri_direct
// values too, and a smaller one by insertion.
constexpr std::size_t croisements_tri_direct = 64;
constexpr std::size_t seau_tri_direct = 16;

}  // namespace

void trier_croisements(std::vector<double>& c, std::vector<double>& tampon,
                       std::vector<std::size_t>& debuts) {
  const std::size_t m = c.size();
  if (m < croisements_tri_direct) {
    std::sort(c.begin(), c.end());
    return;
  }
  const auto [bas, haut] = std::minmax_element(c.begin(), c.end());
  const double v_min = *bas, etendue = *haut - *bas;
  const double echelle = static_cast<double>(m) / etendue;
  if (!(etendue > 0.0) || !std::isfinite(etendue) || !std::isfinite(echelle)) {
    std::sort(c.begin(), c.end());
    return;
  }
  const auto seau = [&](double v) {
    const double k = (v - v_min) * echelle;
    return k < static_cast<double>(m - 1) ? static_cast<std::size_t>(k) : m - 1;
  };
  debuts.assign(m + 1, 0);
  for (double v : c) ++debuts[seau(v) + 1];
  for (std::size_t k = 0; k < m; ++k) debuts[k + 1] += debuts[k];
  tampon.resize(m);
  for (double v : c) tampon[debuts[seau(v)]++] = v;
  // debuts[k] is now the end of bucket k: each bucket in turn sorted in place.
  std::size_t debut = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const std::size_t fin = debuts[k];
    if (fin - debut > seau_tri_direct) {
      std::sort(tampon.begin() + debut, tampon.begin() + fin);
    } else {
      for (std::size_t i = debut + 1; i < fin; ++i) {
        const double v = tampon[i];
        std::size_t j = i;
        for (; j > debut && tampon[j - 1] > v; --j) tampon[j] = tampon[j - 1];
        tampon[j] = v;
      }
    }
    debut = fin;
  }
  c.swap(tampon);
}

}  // namespace cascade
