// Array operations of our host.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <set>
#include <stdexcept>

#include "hote_local.h"
#include "tableau.h"

namespace hote_local {
namespace {

// Every array alive, guarded: calls of different modules may run at once.
struct registre_vivants {
  // Guards tous for insertion, erasure and counting. It is taken after an array's storage is
  // allocated and released before that storage is freed, so slow memory work stays outside it.
  std::mutex verrou;
  std::set<mxArray*> tous;
};
// The registry is built on the first call, and the language makes that initialisation safe when
// two threads arrive together.
registre_vivants& vivants() {
  static registre_vivants r;
  return r;
}

}  // namespace

// The member initialisers have already made this object empty, so the assignment starts from a
// valid state.
donnees_tableau::donnees_tableau(const donnees_tableau& autre) { *this = autre; }

donnees_tableau& donnees_tableau::operator=(const donnees_tableau& autre) {
  // Without this test, allouer_zeros would free the storage that is about to be copied.
  if (this == &autre) return *this;
  allouer_zeros(autre.taille_);
  // An empty source leaves valeurs_ null, and memcpy must not receive a null pointer even for zero
  // bytes.
  if (taille_ != 0) std::memcpy(valeurs_.get(), autre.valeurs_.get(), taille_ * sizeof(double));
  return *this;
}

// The old block is freed before the new one is requested, so the two never coexist. taille_ is set
// only after calloc succeeds: a failure leaves an empty object, not a size without storage.
void donnees_tableau::allouer_zeros(std::size_t n) {
  valeurs_.reset();
  taille_ = 0;
  if (n == 0) return;
  double* p = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (p == nullptr) throw std::bad_alloc();
  valeurs_.reset(p);
  taille_ = n;
}

// Bytes per element. Cells, structures and unknown classes throw, which also keeps creer_tableau
// from making them.
std::size_t taille_element(mxClassID classe) {
  switch (classe) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    default: throw std::invalid_argument("classe de tableau non numerique");
  }
}

mxArray* creer_tableau(std::size_t m, std::size_t n, mxClassID classe, bool complexe) {
  auto a = std::make_unique<mxArray>();
  a->classe = classe;
  a->complexe = complexe;
  a->m = m;
  a->n = n;
  const std::size_t largeur = taille_element(classe);
  // Element counts whose bytes would not fit a size_t cannot be allocated either.
  if (m != 0 && n > SIZE_MAX / m / largeur) throw std::bad_alloc();
  // The product cannot wrap after the test above. Storage is counted in doubles, rounded up: a 3 ×
  // 3 int32 array takes 36 bytes, hence 4 + 1 = 5 doubles, so reel.size() is not the element count
  // for narrow classes.
  const std::size_t octets = m * n * largeur;
  a->reel.allouer_zeros(octets / 8 + (octets % 8 != 0));
  if (complexe) a->imaginaire.allouer_zeros(octets / 8 + (octets % 8 != 0));
  mxArray* brut = a.release();
  const std::lock_guard<std::mutex> garde(vivants().verrou);
  vivants().tous.insert(brut);
  return brut;
}

// The entry goes before the memory does: once freed, the address could be reused by an array
// created on another thread, and a late erasure would remove that array's entry.
void detruire(mxArray* a) {
  {
    const std::lock_guard<std::mutex> garde(vivants().verrou);
    vivants().tous.erase(a);
  }
  delete a;
}

std::size_t tableaux_vivants() {
  const std::lock_guard<std::mutex> garde(vivants().verrou);
  return vivants().tous.size();
}

// v is read in column-major order. Missing values stay zero and surplus ones are ignored:
// doubles(2, 2, {1, 2, 3}) has columns (1, 2) and (3, 0).
tableau doubles(std::size_t m, std::size_t n, const std::vector<double>& v) {
  tableau t(creer_tableau(m, n, mxDOUBLE_CLASS, false));
  std::copy_n(v.begin(), std::min(v.size(), m * n), t->reel.begin());
  return t;
}
tableau scalaire(double v) { return doubles(1, 1, {v}); }
tableau ligne(const std::vector<double>& v) { return doubles(1, v.size(), v); }
tableau colonne(const std::vector<double>& v) { return doubles(v.size(), 1, v); }

tableau entiers32(std::size_t m, std::size_t n, const std::vector<int32_t>& v) {
  tableau t(creer_tableau(m, n, mxINT32_CLASS, false));
  if (!v.empty()) std::memcpy(t->reel.data(), v.data(), std::min(v.size(), m * n) * sizeof(int32_t));
  return t;
}

tableau octets(std::size_t m, std::size_t n, const std::vector<uint8_t>& v) {
  tableau t(creer_tableau(m, n, mxUINT8_CLASS, false));
  if (!v.empty()) std::memcpy(t->reel.data(), v.data(), std::min(v.size(), m * n));
  return t;
}

// The pages lie side by side as extra columns: m = 4, n = 5, pages = 3 is stored as 4 × 15. pages
// must be set afterwards, since creation leaves it at 1.
tableau pile_doubles(std::size_t m, std::size_t n, std::size_t pages, const std::vector<double>& v) {
  tableau t = doubles(m, n * pages, v);
  t->pages = pages;
  return t;
}

tableau de_classe(mxClassID classe, std::size_t m, std::size_t n, bool complexe) {
  return tableau(creer_tableau(m, n, classe, complexe));
}

// A deep copy: both assignments duplicate the data, and imaginaire stays empty for a real array.
tableau copie(const mxArray* a) {
  tableau t(creer_tableau(a->m, a->n, a->classe, a->complexe));
  t->pages = a->pages;
  t->reel = a->reel;
  t->imaginaire = a->imaginaire;
  return t;
}

// The class test matters because reel holds raw bytes of other types for other classes; only for
// doubles does one stored value equal one element.
std::vector<double> valeurs(const mxArray* a) {
  if (a->classe != mxDOUBLE_CLASS) throw std::invalid_argument("tableau non double");
  return std::vector<double>(a->reel.begin(), a->reel.begin() + a->m * a->n);
}

}  // namespace hote_local

using hote_local::creer_tableau;

extern "C" {

size_t mxGetM(const mxArray* a) { return a->m; }
size_t mxGetN(const mxArray* a) { return a->n; }
size_t mxGetNumberOfElements(const mxArray* a) { return a->m * a->n; }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->pages > 1 ? 3 : 2; }
// Undoes the folding of pages into n: n = 15 with pages = 3 gives 5 columns. The result points
// into the array itself, so it lasts only as long as the array.
const mwSize* mxGetDimensions(const mxArray* a) {
  a->dimensions[0] = a->m;
  a->dimensions[1] = a->pages > 1 ? a->n / a->pages : a->n;
  a->dimensions[2] = a->pages;
  return a->dimensions;
}
mxClassID mxGetClassID(const mxArray* a) { return a->classe; }
bool mxIsDouble(const mxArray* a) { return a->classe == mxDOUBLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->complexe; }
bool mxIsSparse(const mxArray*) { return false; }
bool mxIsInt32(const mxArray* a) { return a->classe == mxINT32_CLASS; }
bool mxIsUint8(const mxArray* a) { return a->classe == mxUINT8_CLASS; }

// Null when there are no elements. For other classes this is the address of their raw elements,
// which mxGetData relies on.
double* mxGetPr(const mxArray* a) {
  return a->reel.empty() ? nullptr : const_cast<double*>(a->reel.data());
}
void* mxGetData(const mxArray* a) { return mxGetPr(a); }

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c) {
  return creer_tableau(m, n, mxDOUBLE_CLASS, c == mxCOMPLEX);
}

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classe, mxComplexity c) {
  return creer_tableau(m, n, classe, c == mxCOMPLEX);
}

void mxDestroyArray(mxArray* a) {
  if (a != nullptr) hote_local::detruire(a);
}

}  // extern "C"
