// remplir_natif(tailles): a native Octave module that computes nothing. tailles is a
// k × 2 matrix of [rows columns]; it returns k double arrays of those shapes, created as
// the native plug-ins create theirs and filled with 1 on the calling thread, so that the
// benchmark can set the host's cost of returning arrays beside Octave's ones.
#include <octave/oct.h>

#include <algorithm>

#include "tableaux_octave.h"

DEFUN_DLD(remplir_natif, args, nargout, "remplir_natif(tailles): k arrays of ones, for the benchmark.") {
  if (args.length() != 1) print_usage();
  const Matrix tailles = args(0).matrix_value();
  octave_value_list sorties;
  for (octave_idx_type k = 0; k < tailles.rows() && k < std::max(nargout, 1); ++k) {
    Array<double> a = cascade::hote_octave::tableau_nul<double>(
        dim_vector(static_cast<octave_idx_type>(tailles(k, 0)), static_cast<octave_idx_type>(tailles(k, 1))));
    double* d = a.fortran_vec();
    std::fill(d, d + a.numel(), 1.0);
    sorties(k) = NDArray(a);
  }
  return sorties;
}
