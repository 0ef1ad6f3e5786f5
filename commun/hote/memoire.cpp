#include "hote/memoire.h"

#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace cascade {
namespace {

constexpr std::uint64_t sans_limite = std::numeric_limits<std::uint64_t>::max();

std::uint64_t somme(std::uint64_t a, std::uint64_t b) { return a > sans_limite - b ? sans_limite : a + b; }

std::uint64_t produit(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > sans_limite / a) return sans_limite;
  return a * b;
}

#if defined(__linux__)
// The value in kB of the line "cle: <n> kB" of a /proc file, in bytes; false when the
// file or the line cannot be read.
bool lire_ko(const char* chemin, const char* cle, std::uint64_t* octets) {
  std::FILE* f = std::fopen(chemin, "r");
  if (f == nullptr) return false;
  const std::size_t longueur = std::strlen(cle);
  char ligne[256];
  bool lu = false;
  while (!lu && std::fgets(ligne, sizeof ligne, f) != nullptr) {
    if (std::strncmp(ligne, cle, longueur) != 0 || ligne[longueur] != ':') continue;
    unsigned long long ko = 0;
    if (std::sscanf(ligne + longueur + 1, "%llu", &ko) == 1) {
      *octets = produit(ko, 1024);
      lu = true;
    }
  }
  std::fclose(f);
  return lu;
}

// Address space left under RLIMIT_AS; sans_limite when there is no limit or it cannot be read.
std::uint64_t espace_adresses_restant() {
  rlimit limite{};
  if (getrlimit(RLIMIT_AS, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return sans_limite;
  std::uint64_t utilise = 0;
  if (!lire_ko("/proc/self/status", "VmSize", &utilise)) return sans_limite;
  const std::uint64_t plafond = static_cast<std::uint64_t>(limite.rlim_cur);
  return utilise >= plafond ? 0 : plafond - utilise;
}
#endif

}  // namespace

besoin_memoire& besoin_memoire::ajouter(std::uint64_t n) {
  octets = somme(octets, n);
  return *this;
}
besoin_memoire& besoin_memoire::ajouter(std::uint64_t n, std::uint64_t taille) {
  return ajouter(produit(n, taille));
}
besoin_memoire& besoin_memoire::ajouter(std::uint64_t m, std::uint64_t n, std::uint64_t taille) {
  return ajouter(produit(produit(m, n), taille));
}

std::uint64_t memoire_disponible() {
#if defined(__linux__)
  std::uint64_t disponible = espace_adresses_restant();
  std::uint64_t systeme = 0;
  if (lire_ko("/proc/meminfo", "MemAvailable", &systeme) && systeme < disponible) disponible = systeme;
  return disponible;
#else
  return sans_limite;
#endif
}

bool memoire_suffisante(std::uint64_t octets) { return octets <= memoire_disponible(); }

}  // namespace cascade
