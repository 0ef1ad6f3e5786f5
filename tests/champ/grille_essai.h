/*
 * Builds pulses into two lists paired by index, positions and tirages, then runs calcul_Qr over
 * them with the length of tirages as the count, so anything pushed by hand must go into both.
 */
#pragma once
// A small grid and a list of pulses to accumulate on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "parallele/portee_essai.h"
#include "champ/champ.h"

namespace essai {

using namespace cascade;

struct grille {
  double dx;
  int32_t nx, ny;
  std::vector<double> Qr;
  std::vector<position_tiree> positions;
  std::vector<tirage> tirages;
  forme* formes = nullptr;
  const ellipse* ellipses = nullptr;
  const shaper* shapers = nullptr;

  // No product of non-negative multipliers gives -7.0, so a node left unwritten shows.
  grille(double pas, int32_t colonnes, int32_t lignes)
      : dx(pas), nx(colonnes), ny(lignes), Qr(static_cast<size_t>(colonnes) * lignes, -7.0) {}

  // A pulse with the node bounds of its square support of side r.
  tirage& ajouter(double x, double y, double r, double W, int16_t code, double theta = 0.0,
                  uint8_t angle = 0, int16_t indice_forme = 0) {
    position_tiree p{x, y, r, 0, 0, 0, 0};
    // Bounds are inclusive: dx = 1, x = 3.5, r = 1 gives columns 3 to 4. A support wholly off the
    // grid ends with min above max, an empty range.
    p.i_min = std::max(0, static_cast<int32_t>(std::ceil((x - r / 2) / dx)));
    p.i_max = std::min(nx - 1, static_cast<int32_t>(std::floor((x + r / 2) / dx)));
    p.j_min = std::max(0, static_cast<int32_t>(std::ceil((y - r / 2) / dx)));
    p.j_max = std::min(ny - 1, static_cast<int32_t>(std::floor((y + r / 2) / dx)));
    positions.push_back(p);
    tirage t{};
    t.x = x;
    t.y = y;
    t.r = r;
    t.W = W;
    t.theta = theta;
    t.angle = angle;
    t.code_noyau = code;
    t.indice_forme = indice_forme;
    tirages.push_back(t);
    // Valid only until the next call, whose push_back may reallocate.
    return tirages.back();
  }

  // The shapers must be the first n_shapers pulses added.
  void calculer(int32_t n_shapers = 0) {
    portee_appel portee(essai::reglage_par_defaut());
    calcul_Qr(portee, dx, nx, ny, Qr.data(), formes, ellipses, shapers, n_shapers, positions.data(),
              static_cast<int32_t>(tirages.size()), tirages.data());
  }

  double noeud(int32_t i, int32_t j) const { return Qr[static_cast<size_t>(i) * ny + j]; }
};

}  // namespace essai
