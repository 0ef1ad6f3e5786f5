#pragma once
// Fractional integration of order H of a field: its spectrum multiplied by |k|^-H, the
// mean (k = 0) kept. Through the filtering of analyse/fourier.h, with real transforms.
//
// Periodic: the field is one period (its last row and column are not repeated), the
// transform of its own ny x nx nodes (its half spectrum). Otherwise the field is
// extended by whole-sample mirror images about its border rows and columns (the border
// nodes not repeated) to a 2(ny - 1) x 2(nx - 1) period, filtered, and its first
// ny x nx nodes kept: no jump at the borders, whose normal derivative is then zero; the
// mean kept is that of the extension, where the border rows and columns weigh one half.
// That period's transform is the 2-D type-I cosine transform of the field's own nodes.
#include <cstddef>

#include "parallele/parallele.h"

namespace cascade {

struct demande_integration {
  double H = 0.0;           // order, -1 < H < 1
  double dx = 1.0;          // grid step: |k| in cycles per unit of length
  bool periodique = false;
};

// The number of complex values the working array of an ny x nx field holds: its half
// spectrum for the periodic treatment; none for the mirrored one, transformed in the
// output.
std::size_t taille_transformee(std::size_t ny, std::size_t nx, bool periodique);

// Writes in sortie (ny x nx, column-major) the integration of champ, on the threads of
// the call scope portee. H = 0 gives the field itself, copied.
void integrer(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
              const demande_integration& d, double* sortie);

}  // namespace cascade
