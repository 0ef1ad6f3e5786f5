#include "tableaux_octave.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "parallele/memoire_travail.h"

namespace cascade::hote_octave {

namespace {
// Below this size a plain clear is cheaper than the system call.
constexpr std::size_t seuil_pages = std::size_t{1} << 20;
}  // namespace

void mettre_a_zero(void* p, std::size_t n) {
  if (n < seuil_pages) {
    std::memset(p, 0, n);
    return;
  }
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t debut = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t fin = debut + n;
  const std::uintptr_t debut_pages = (debut + page - 1) / page * page;
  const std::uintptr_t fin_pages = fin / page * page;
  if (madvise(reinterpret_cast<void*>(debut_pages), fin_pages - debut_pages, MADV_DONTNEED) != 0) {
    std::memset(p, 0, n);
    return;
  }
  // The dropped pages come back as large pages where the system has them.
  conseiller_grandes_pages(p, n);
  std::memset(p, 0, debut_pages - debut);
  std::memset(reinterpret_cast<void*>(fin_pages), 0, fin - fin_pages);
}

}  // namespace cascade::hote_octave
