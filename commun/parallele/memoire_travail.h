#pragma once
// Working lists of the threaded loops: their new elements are left unwritten, since
// the threads write every one of them, and large ones are mapped on their own, asking
// the system for large pages, and kept within bounds once freed for the next lists of
// their size, so that filling them costs few page faults, or none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cascade {

// Asks the system for large pages over the 2 MiB-aligned part of [p, p + octets), whose
// pages have not been touched yet (fresh from the system, or just dropped): the threads
// that write it first then take a few faults instead of one per page, and do not queue
// on the page tables' locks. A hint, for the hosts' output arrays: without large pages
// nothing changes.
inline void conseiller_grandes_pages(void* p, std::size_t octets) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t grande = std::uintptr_t{2} << 20;
  const std::uintptr_t debut = (reinterpret_cast<std::uintptr_t>(p) + grande - 1) / grande * grande;
  const std::uintptr_t fin = (reinterpret_cast<std::uintptr_t>(p) + octets) / grande * grande;
  if (fin > debut) madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
#else
  (void)p;
  (void)octets;
#endif
}

// From this size on, a working block is mapped on its own (or taken from the kept ones).
inline constexpr std::size_t taille_grand_bloc = std::size_t(256) << 10;

// A block of at least taille_grand_bloc bytes, its contents unspecified (a block given
// back earlier may be used again); std::bad_alloc on failure.
void* allouer_grand_bloc(std::size_t octets);
void liberer_grand_bloc(void* bloc, std::size_t octets) noexcept;

// Gives the blocks kept for later lists back to the system (the module does so itself
// when it is unloaded).
void rendre_blocs_gardes() noexcept;

template <class T>
struct allocateur_sans_zero : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = allocateur_sans_zero<U>;
  };
  allocateur_sans_zero() = default;
  template <class U>
  allocateur_sans_zero(const allocateur_sans_zero<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= taille_grand_bloc)
      return static_cast<T*>(allouer_grand_bloc(n * sizeof(T)));
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= taille_grand_bloc) return liberer_grand_bloc(p, n * sizeof(T));
    std::allocator<T>::deallocate(p, n);
  }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Arguments>
  void construct(U* p, Arguments&&... arguments) {
    ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
  }
};

template <class T, class U>
bool operator==(const allocateur_sans_zero<T>&, const allocateur_sans_zero<U>&) noexcept {
  return true;
}
template <class T, class U>
bool operator!=(const allocateur_sans_zero<T>&, const allocateur_sans_zero<U>&) noexcept {
  return false;
}

}  // namespace cascade
