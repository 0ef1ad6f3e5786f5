// The working lists' large blocks: mapped on large-page boundaries, kept between calls
// within their bounds, and given back to the system past them or on request.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "parallele/memoire_travail.h"

namespace cascade {
namespace {

constexpr std::size_t grande_page = std::size_t(2) << 20;

// True while the page at p is mapped in this process.
bool projete(const void* p) {
  unsigned char present = 0;
  errno = 0;
  const int r = mincore(const_cast<void*>(p), static_cast<std::size_t>(sysconf(_SC_PAGESIZE)),
                        &present);
  EXPECT_TRUE(r == 0 || errno == ENOMEM) << "mincore: " << errno;
  return r == 0;
}

TEST(MemoireTravail, UnBlocRenduSertALaListeSuivanteDeSaClasse) {
  const std::size_t octets = 5 * (std::size_t(1) << 20) + 123;
  void* premier = allouer_grand_bloc(octets);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(premier) % grande_page, 0u);
  liberer_grand_bloc(premier, octets);
  EXPECT_TRUE(projete(premier));  // kept
  // A list of nearly the same length takes it back, and every byte of it is writable.
  const std::size_t voisins = octets + 4096;
  auto* second = static_cast<unsigned char*>(allouer_grand_bloc(voisins));
  EXPECT_EQ(static_cast<void*>(second), premier);
  for (std::size_t k = 0; k < voisins; ++k) second[k] = static_cast<unsigned char>(k * 7);
  std::size_t faux = 0;
  for (std::size_t k = 0; k < voisins; ++k)
    faux += second[k] != static_cast<unsigned char>(k * 7);
  EXPECT_EQ(faux, 0u);
  liberer_grand_bloc(second, voisins);

  // Through the lists' allocator: a list freed, then one as long, on the same pages.
  const std::size_t n = octets / sizeof(double);
  const double* adresse = nullptr;
  {
    std::vector<double, allocateur_sans_zero<double>> liste(n);
    adresse = liste.data();
  }
  std::vector<double, allocateur_sans_zero<double>> liste(n);
  EXPECT_EQ(liste.data(), adresse);
}

TEST(MemoireTravail, LaReserveGardeHuitBlocsAuPlusEtRendLesGrands) {
  // Past the reserve's 64 MiB a block goes back to the system when given back.
  const std::size_t grand = (std::size_t(64) << 20) + 1;
  void* g = allouer_grand_bloc(grand);
  EXPECT_TRUE(projete(g));
  liberer_grand_bloc(g, grand);
  EXPECT_FALSE(projete(g));

  // Nine blocks given back: the oldest is dropped, the eight others kept.
  const std::size_t petit = taille_grand_bloc;
  std::vector<void*> blocs;
  for (int k = 0; k < 9; ++k) blocs.push_back(allouer_grand_bloc(petit));
  for (void* b : blocs) liberer_grand_bloc(b, petit);
  EXPECT_FALSE(projete(blocs[0]));
  for (int k = 1; k < 9; ++k) EXPECT_TRUE(projete(blocs[static_cast<std::size_t>(k)])) << k;

  // Given back to the system on request (as when the module is unloaded).
  rendre_blocs_gardes();
  for (void* b : blocs) EXPECT_FALSE(projete(b));
}

}  // namespace
}  // namespace cascade
