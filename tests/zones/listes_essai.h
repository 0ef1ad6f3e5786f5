#pragma once
// Small zone lists for the tests: tables assembled by hand and packed, raw byte access
// written independently of the library's reader, and a buffer whose end is followed by
// an unreadable page.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "zones/zones.h"
#include "modes_essai.h"

namespace essai_zones {

using namespace cascade;

inline loi loi_standard() { return loi{type_de_loi::log_normale, 0.1, 0.2, 2.0}; }

// Assembles tables zone by zone; point arrays live in the builder.
class constructeur_liste {
 public:
  // Shape data by motif: 5 or 6 the pulse outline, first coordinates then second
  // (2m values); 7 the three ellipse values; 8 the samples; else nothing.
  constructeur_liste& zone(int32_t motif, int32_t angle, int8_t parent,
                           std::vector<double> contour_x = {}, std::vector<double> contour_y = {},
                           std::vector<double> donnees = {}, cascade::loi l = loi_standard(),
                           uint8_t vide = 0) {
    cascade::zone z;
    z.motif = essai::motif(motif);
    z.angle = angle;
    z.code_noyau = code_noyau_de(z.motif, angle);
    z.parent = parent;
    z.vide = vide;
    z.loi = l;
    z.n_points = static_cast<int32_t>(contour_x.size());
    z.x = garder(std::move(contour_x));
    z.y = garder(std::move(contour_y));
    if (motif == 5 || motif == 6) {
      z.indice_forme = static_cast<int32_t>(tables.formes.size());
      forme f;
      f.n_points = static_cast<int32_t>(donnees.size() / 2);
      f.x = garder(std::move(donnees));
      f.y = f.x + f.n_points;
      tables.formes.push_back(std::move(f));
    } else if (motif == 7) {
      z.indice_forme = static_cast<int32_t>(tables.ellipses.size());
      tables.ellipses.push_back(ellipse{donnees[0], donnees[1], donnees[2]});
    } else if (motif == 8) {
      z.indice_forme = static_cast<int32_t>(tables.shapers.size());
      shaper s;
      s.n_valeurs = static_cast<int32_t>(donnees.size());
      s.valeurs = garder(std::move(donnees));
      tables.shapers.push_back(s);
    }
    tables.zones.push_back(std::move(z));
    return *this;
  }

  std::vector<double> emballer(int32_t n_shapers = 0) const {
    std::vector<double> liste(longueur_liste_zones(tables), 0.0);
    ecrire_liste_zones(tables, n_shapers, liste.data());
    return liste;
  }

  tables_zones tables;

 private:
  double* garder(std::vector<double> v) {
    stockage_.push_back(std::move(v));
    return stockage_.back().data();
  }
  std::deque<std::vector<double>> stockage_;
};

// Raw access to a packed list, by byte offsets.
template <class T>
T lire_octets(const std::vector<double>& liste, std::size_t octet) {
  T v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(liste.data()) + octet, sizeof(T));
  return v;
}
template <class T>
void ecrire_octets(std::vector<double>& liste, std::size_t octet, T v) {
  std::memcpy(reinterpret_cast<unsigned char*>(liste.data()) + octet, &v, sizeof(T));
}

// Byte offset of block i, found by following the block lengths.
inline std::size_t octet_bloc(const std::vector<double>& liste, int i) {
  std::size_t octet = 8;
  for (int k = 0; k < i; ++k) octet += 8 * static_cast<std::size_t>(lire_octets<int32_t>(liste, octet));
  return octet;
}
// Byte offset of block i's motif double (8 + 16n from the block's start).
inline std::size_t octet_motif(const std::vector<double>& liste, int i) {
  const std::size_t bloc = octet_bloc(liste, i);
  return bloc + 8 + 16 * static_cast<std::size_t>(lire_octets<uint16_t>(liste, bloc + 4));
}
// Byte offset of block i's type_loi double.
inline std::size_t octet_loi(const std::vector<double>& liste, int i) {
  const std::size_t motif = octet_motif(liste, i);
  return motif + 8 + 8 * static_cast<std::size_t>(lire_octets<int32_t>(liste, motif + 4));
}

// A copy of n doubles placed so that the double after the last one lies on an
// unreadable page: reading past the end faults.
class tampon_garde {
 public:
  explicit tampon_garde(const std::vector<double>& valeurs, std::size_t n) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t octets = n * sizeof(double);
    pages_ = (octets + page - 1) / page + 1;
    taille_ = pages_ * page;
    void* base = mmap(nullptr, taille_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<unsigned char*>(base);
    unsigned char* garde = base_ + taille_ - page;
    mprotect(garde, page, PROT_NONE);
    donnees_ = reinterpret_cast<double*>(garde - octets);
    if (n > 0) std::memcpy(donnees_, valeurs.data(), octets);
  }
  ~tampon_garde() { munmap(base_, taille_); }
  tampon_garde(const tampon_garde&) = delete;
  tampon_garde& operator=(const tampon_garde&) = delete;
  const double* donnees() const { return donnees_; }

 private:
  unsigned char* base_ = nullptr;
  std::size_t taille_ = 0, pages_ = 0;
  double* donnees_ = nullptr;
};

}  // namespace essai_zones
