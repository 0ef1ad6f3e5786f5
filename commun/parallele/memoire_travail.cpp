#include "parallele/memoire_travail.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cascade {

#if defined(__linux__)
namespace {

constexpr std::size_t grande_page = std::size_t(2) << 20;

// The bytes mapped for a block of octets bytes: a size class, a multiple of the large
// page and of an eighth of the power of two below octets (at most 1/8 more), so that the
// blocks of lists of nearly the same length share a class.
std::size_t taille_projetee(std::size_t octets) {
  std::size_t puissance = grande_page;
  while (puissance <= octets / 2) puissance *= 2;
  const std::size_t pas = std::max(grande_page, puissance / 8);
  if (octets > static_cast<std::size_t>(-1) - pas) throw std::bad_alloc();
  return (octets + pas - 1) / pas * pas;
}

// A fresh mapping of octets bytes (a multiple of grande_page), aligned on a large page so
// that the system can back all of it with large pages.
void* projeter(std::size_t octets) {
  const std::size_t avec_marge = octets + grande_page;
  void* brut =
      mmap(nullptr, avec_marge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (brut == MAP_FAILED) throw std::bad_alloc();
  const auto debut_brut = reinterpret_cast<std::uintptr_t>(brut);
  const std::uintptr_t debut = (debut_brut + grande_page - 1) / grande_page * grande_page;
  const std::uintptr_t fin = debut + octets;
  if (debut > debut_brut) munmap(brut, debut - debut_brut);
  if (debut_brut + avec_marge > fin)
    munmap(reinterpret_cast<void*>(fin), debut_brut + avec_marge - fin);
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(debut), octets, MADV_HUGEPAGE);  // a hint only
#endif
  return reinterpret_cast<void*>(debut);
}

// Blocks given back, kept for the next lists of their size class: a block used again
// has its pages already, so filling it takes no page fault (the lists of a call, and
// the calls of an ensemble one after another, reuse them). Bounded in count and bytes;
// a larger block goes back to the system at once, and the oldest kept block makes room
// for a new one. Constant-initialised and trivially destroyed, so that lists freed
// while the program ends or the module is unloaded still find it; closed then (see
// fermeture_reserve), it keeps nothing more.
class reserve_blocs {
 public:
  static constexpr std::size_t octets_max = std::size_t(64) << 20;
  constexpr reserve_blocs() = default;

  void* prendre(std::size_t projetes) {
    std::lock_guard<std::mutex> verrou(garde_);
    for (std::size_t k = n_; k-- > 0;) {
      if (blocs_[k].octets != projetes) continue;
      void* adresse = blocs_[k].adresse;
      retirer(k);
      return adresse;
    }
    return nullptr;
  }

  // False when the block is not kept.
  bool garder(void* adresse, std::size_t projetes) noexcept {
    if (projetes > octets_max) return false;
    std::lock_guard<std::mutex> verrou(garde_);
    if (fermee_) return false;
    while (n_ > 0 && (n_ == blocs_.size() || total_ + projetes > octets_max)) {
      munmap(blocs_[0].adresse, blocs_[0].octets);
      retirer(0);
    }
    blocs_[n_++] = bloc{adresse, projetes};
    total_ += projetes;
    return true;
  }

  // Every kept block back to the system; with fermer, none kept from then on.
  void vider(bool fermer = false) noexcept {
    std::lock_guard<std::mutex> verrou(garde_);
    for (std::size_t k = 0; k < n_; ++k) munmap(blocs_[k].adresse, blocs_[k].octets);
    n_ = 0;
    total_ = 0;
    fermee_ = fermee_ || fermer;
  }

 private:
  struct bloc {
    void* adresse;
    std::size_t octets;
  };

  // Removes block k, keeping the others from oldest to newest.
  void retirer(std::size_t k) noexcept {
    total_ -= blocs_[k].octets;
    for (std::size_t j = k + 1; j < n_; ++j) blocs_[j - 1] = blocs_[j];
    --n_;
  }

  std::mutex garde_;
  std::array<bloc, 8> blocs_{};
  std::size_t n_ = 0;
  std::size_t total_ = 0;
  bool fermee_ = false;
};

static_assert(std::is_trivially_destructible<reserve_blocs>::value,
              "the reserve must outlive every list");
reserve_blocs reserve_du_processus;

// Empties and closes the reserve when this module is unloaded (a plug-in cleared from
// the host) or the program ends: a module loaded again and again leaves no kept
// blocks behind. Lists freed after it go straight back to the system.
struct fermeture_reserve {
  ~fermeture_reserve() { reserve_du_processus.vider(true); }
};
fermeture_reserve fermeture;

}  // namespace
#endif

void rendre_blocs_gardes() noexcept {
#if defined(__linux__)
  reserve_du_processus.vider();
#endif
}

void* allouer_grand_bloc(std::size_t octets) {
#if defined(__linux__)
  const std::size_t projetes = taille_projetee(octets);
  if (void* bloc = reserve_du_processus.prendre(projetes)) return bloc;
  return projeter(projetes);
#else
  return ::operator new(octets);
#endif
}

void liberer_grand_bloc(void* bloc, std::size_t octets) noexcept {
#if defined(__linux__)
  const std::size_t projetes = taille_projetee(octets);
  if (!reserve_du_processus.garder(bloc, projetes)) munmap(bloc, projetes);
#else
  (void)octets;
  ::operator delete(bloc);
#endif
}

}  // namespace cascade
