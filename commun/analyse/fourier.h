#pragma once
// The 2-D discrete Fourier transform of the analysis, through KissFFT (header-only, in
// double precision): every column, then every row; and the filtering of a real field in
// its spectrum, periodic or mirrored, through real transforms. Each 1-D transform is the same
// computation whichever thread runs it, so the result has the same bytes on the plain
// path and at every thread count.
#include <complex>
#include <cstddef>
#include <functional>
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
// 4 (ny - 1)(nx - 1). Columns then rows, each 1-D transform of n values through one
// complex transform of n - 1 values that carries two columns or rows, handed out as
// transformer_2d's.
void transformer_2d_miroir(portee_appel& portee, double* r, std::size_t ny, std::size_t nx);

// Called on row i of a spectrum (nx values at ligne), to change it in place between the
// transform of the rows and its inverse. Called from the threads: it writes only the
// row it is given.
template <class Valeur>
using filtre_ligne = std::function<void(std::size_t i, Valeur* ligne)>;

// champ's mirror extension (as transformer_2d_miroir's, ny, nx >= 2) filtered in its
// spectrum, its own ny x nx nodes written in sortie: the cosine transform of every
// column, then, for each row of modes i, its transform, filtre(i, row), its inverse,
// then the inverse of every column, divided by 4 (ny - 1)(nx - 1).
void filtrer_2d_miroir(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                       const filtre_ligne<double>& filtre, double* sortie);

// The complex values the half spectrum of a real ny x nx array holds: the modes
// u = 0 .. ny / 2 of every column, the others being their conjugates.
std::size_t taille_demi_spectre(std::size_t ny, std::size_t nx);

// champ, a real ny x nx column-major array taken as one period, filtered in its
// spectrum into sortie, through real transforms: two columns as the real and imaginary
// parts of one complex transform, of which the modes u = 0 .. ny / 2 are kept; for each
// such row u, its complex transform (exponent -2 pi i), filtre(u, row), its inverse;
// then back along the columns from the half spectrum (the modes beyond ny / 2 the
// conjugates of those below, the real modes taken as their real parts), divided by
// ny nx. Works in a half spectrum of taille_demi_spectre(ny, nx) values.
void filtrer_2d_periodique(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                           const filtre_ligne<complexe>& filtre, double* sortie);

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
