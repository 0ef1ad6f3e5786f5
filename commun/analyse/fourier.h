#pragma once
// The 2-D discrete Fourier transform of the analysis, through KissFFT (header-only, in
// double precision): every column, then every row. Each 1-D transform is the same
// computation whichever thread runs it, so the result has the same bytes on the plain
// path and at every thread count.
#include <complex>
#include <cstddef>
#include <memory>

#include "parallele/parallele.h"

namespace cascade {

using complexe = std::complex<double>;

// n complex values left unset until written: the caller writes each before it is read,
// so that the first writing (on the threads) also maps the memory there.
class tableau_complexe {
 public:
  explicit tableau_complexe(std::size_t n) : valeurs_(new double[2 * n]), n_(n) {}
  complexe* data() { return reinterpret_cast<complexe*>(valeurs_.get()); }
  complexe& operator[](std::size_t k) { return data()[k]; }
  std::size_t size() const { return n_; }

 private:
  std::unique_ptr<double[]> valeurs_;
  std::size_t n_;
};

// Transforms a, an ny x nx column-major array, in place: the direct transform
// (exponent -2 pi i) or, with inverse, the one of exponent +2 pi i, unnormalised (the
// direct then the inverse transform multiply a by ny nx). The columns and then the rows
// are handed out to the threads of the call scope portee in blocks, in order on its
// plain path.
void transformer_2d(portee_appel& portee, complexe* a, std::size_t ny, std::size_t nx, bool inverse = false);

// The 2-D transform of the whole-sample mirror extension of r, a real ny x nx
// column-major array (ny, nx >= 2): the 2(ny - 1) x 2(nx - 1) array of period whose
// node (i, j) is r's (i', j'), i' = i up to ny - 1 and 2(ny - 1) - i beyond, and j'
// alike. That transform is real and even, so its first ny x nx values, which replace
// r's, hold it all (the 2-D type-I cosine transform). It is also its own inverse times
// 4 (ny - 1)(nx - 1). Columns then rows, two real sequences a complex transform,
// handed out as transformer_2d's.
void transformer_2d_miroir(portee_appel& portee, double* r, std::size_t ny, std::size_t nx);

// The signed frequency of index a of an n-point transform in cycles per node: a / n up
// to n / 2, (a - n) / n beyond.
double frequence_discrete(std::size_t a, std::size_t n);

// Runs bloc(debut, fin) over [0, n): in one piece on the plain path, else in blocks of
// at least taille_min on the call's threads. For loops whose every index writes only
// what it owns, so that the cut changes nothing.
template <class Bloc>
void par_blocs(portee_appel& portee, std::size_t n, std::size_t taille_min, Bloc&& bloc) {
  if (portee.simple()) {
    bloc(std::size_t{0}, n);
    return;
  }
  pour_chaque_bloc(portee, n, taille_min, bloc);
}

}  // namespace cascade
