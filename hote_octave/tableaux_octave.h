#pragma once
// Octave arrays created zero-filled without a serial pass over their bytes.
//
// Array<T>'s own constructors construct every element one after another, so a 33 MB
// field would be written once on the calling thread before the plug-in's threads fill
// it. Instead the storage comes from the allocator the array releases it with, and its
// whole pages are handed back to the kernel (madvise MADV_DONTNEED): they read as zero
// and are faulted in by whichever thread first writes them. Only the partial pages at
// both ends are cleared here.
#include <cstddef>
#include <memory>

#include <octave/oct.h>

namespace cascade::hote_octave {

// Sets n bytes at p to zero; large ranges are returned to the kernel page by page.
void mettre_a_zero(void* p, std::size_t n);

// A rows × cols (× pages) array of T whose elements read as zero. Throws
// std::bad_alloc when the storage cannot be had.
template <class T>
Array<T> tableau_nul(const dim_vector& dimensions) {
  const octave_idx_type n = dimensions.safe_numel();
  std::allocator<T> allocateur;
  T* donnees = allocateur.allocate(static_cast<std::size_t>(n));
  mettre_a_zero(donnees, static_cast<std::size_t>(n) * sizeof(T));
  try {
    return Array<T>(donnees, dimensions);  // the array owns and releases the storage
  } catch (...) {
    allocateur.deallocate(donnees, static_cast<std::size_t>(n));
    throw;
  }
}

}  // namespace cascade::hote_octave
