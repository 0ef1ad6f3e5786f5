/*
 * Takes large blocks straight from the system with mmap on Linux and from operator new elsewhere;
 * the release must be given the byte count of the request, since munmap unmaps exactly the length
 * it receives.
 */
#include "parallele/memoire_travail.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cascade {

void* allouer_grand_bloc(std::size_t octets) {
#if defined(__linux__)
  void* bloc = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bloc == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(bloc, octets, MADV_HUGEPAGE);  // a hint: without large pages nothing changes
#endif
  return bloc;
#else
  return ::operator new(octets);
#endif
}

void liberer_grand_bloc(void* bloc, std::size_t octets) noexcept {
#if defined(__linux__)
  munmap(bloc, octets);
#else
  (void)octets;
  ::operator delete(bloc);
#endif
}

}  // namespace cascade
