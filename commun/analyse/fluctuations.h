#pragma once
// Fluctuation estimators of a real field (signed values allowed, NaN for missing nodes)
// or of a stack of realisations: the q-th moments of its 2-D Haar fluctuations and of
// its increments at each scale, and their exponents xi(q), S(q, l) ∝ l^xi(q).
//
// Haar fluctuation at the side s (nodes): the field is tiled from node (0, 0) into
// disjoint boxes of s x s nodes as the trace moments tile it; in each box the mean over
// its right half minus the mean over its left half (halves of s x floor(s/2) nodes, the
// middle column left out for an odd s), and the mean over its lower half minus the mean
// over its upper half, two fluctuations per box. A box holding a NaN is left out; no
// fluctuation at s = 1. Valid for -1 < H < 1.
// Increment at the lag s: phi(i, j + s) - phi(i, j) and phi(i + s, j) - phi(i, j) at every
// node where both are finite. Valid for 0 < H < 1.
// |x|^q is exp(q log |x|) (|x| for q = 1, 1 for q = 0). Every sum runs in a fixed order
// (columns in increasing order, rows within them), the same on the threaded and plain
// paths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analyse/estimateurs.h"
#include "parallele/parallele.h"

namespace cascade {

enum class type_fluctuation { haar, increments };

// The fluctuation moments of one realisation at the sides cotes and orders ordres, in
// the layout of the trace moments: moments[q + n_ordres * c] the mean of |fluctuation|^q
// at side c, n_boites[c] the fluctuations used.
moments_realisation moments_de_fluctuations(portee_appel& portee, const double* champ, std::size_t ny,
                                            std::size_t nx, const std::vector<int32_t>& cotes,
                                            const std::vector<double>& ordres, type_fluctuation type);

// xi(q) of each order: the slope of log S(q, l) against log l over the sides kept (those of
// demande.garder), from the moments pooled over the realisations (each side's weighted by
// its fluctuations). Its error is the regression's for one realisation, else the
// jackknife's over the realisations, as for K(q).
struct estimation_xi {
  std::vector<double> xi, erreur_xi;
  std::vector<double> moments;  // n_ordres x n_cotes, pooled over the realisations
};
estimation_xi analyser_fluctuations(portee_appel& portee, const pile_champs& champs,
                                    const demande_analyse& demande, type_fluctuation type);

// The flux of a non-conservative field: |the field fractionally differentiated by H|
// (integrer with -H, the mirrored border, the mean kept), realisation after realisation
// of n_realisations of ny x nx nodes, every value finite. Exactly the flux of a field
// integrated by H from it.
std::vector<double> flux_du_champ(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                                  std::size_t n_realisations, double H, double dx);

// The refusal of an H estimated outside ]-1, 1[ (or not at all), from which no flux is had.
inline constexpr const char* message_H_non_estimable =
    "H n'est pas estimable dans ]-1, 1[ par les fluctuations de Haar : le flux n'est pas calculable !";

}  // namespace cascade
