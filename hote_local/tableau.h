#pragma once
// The in-memory array of our host: column-major data, zero-filled at creation.
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "mex.h"

namespace hote_local {

// Zero-filled storage in doubles, so that any element type stays aligned. It comes from
// calloc, as the arrays of MATLAB and GNU Octave do: a large array is then made of zero
// pages that the system fills only when the plug-in first writes them.
class donnees_tableau {
 public:
  donnees_tableau() = default;
  donnees_tableau(const donnees_tableau& autre);
  donnees_tableau& operator=(const donnees_tableau& autre);
  donnees_tableau(donnees_tableau&&) noexcept = default;
  donnees_tableau& operator=(donnees_tableau&&) noexcept = default;

  // n zeros in place of the content; std::bad_alloc when memory is short.
  void allouer_zeros(std::size_t n);

  double* data() { return valeurs_.get(); }
  const double* data() const { return valeurs_.get(); }
  std::size_t size() const { return taille_; }
  bool empty() const { return taille_ == 0; }
  double& operator[](std::size_t k) { return valeurs_.get()[k]; }
  double operator[](std::size_t k) const { return valeurs_.get()[k]; }
  double* begin() { return data(); }
  double* end() { return data() + taille_; }
  const double* begin() const { return data(); }
  const double* end() const { return data() + taille_; }

 private:
  struct liberer {
    void operator()(double* p) const { std::free(p); }
  };
  std::unique_ptr<double, liberer> valeurs_;
  std::size_t taille_ = 0;
};

}  // namespace hote_local

struct mxArray_tag {
  mxClassID classe = mxDOUBLE_CLASS;
  bool complexe = false;
  std::size_t m = 0;
  std::size_t n = 0;      // columns times pages, as mxGetN counts them
  std::size_t pages = 1;  // the third dimension of a stack
  mutable mwSize dimensions[3] = {0, 0, 1};
  hote_local::donnees_tableau reel;
  hote_local::donnees_tableau imaginaire;
};

namespace hote_local {

std::size_t taille_element(mxClassID classe);
// A zero-filled array; std::bad_alloc when memory cannot hold it.
mxArray* creer_tableau(std::size_t m, std::size_t n, mxClassID classe, bool complexe);

void detruire(mxArray* a);

}  // namespace hote_local
