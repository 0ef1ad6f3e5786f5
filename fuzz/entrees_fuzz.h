#pragma once
// The byte form of plug-in calls for the fuzz harnesses and their corpus generator.
//
// An input is up to trois_appels calls in a row. A call is [nlhs][nrhs] (each modulo
// 12) followed by nrhs arrays. An array is
//   [genre][m][n, 2 bytes] then its elements, column by column, raw in the class's width
//   (the real parts, then the imaginary parts when complex);
// genre bits 0..2 pick the class in classes_fuzz, bit 3 makes it complex, bit 4 makes
// a double array compact: one byte per element, read through valeurs_compactes (or as
// byte/16 past its end); bit 5 makes it a stack: a byte [pages] (0 read as 1) follows
// [n], and the array is m x n x pages, the pages one after another. Elements missing at the end of the input are 0; a declared
// size far beyond the bytes left is cut down to them. The genre reference_sortie
// followed by [k] stands for output k (modulo their count) of the previous call, an
// empty double array when there is none.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "hote_local.h"
#include "tableau.h"

namespace essai_fuzz {

using hote_local::tableau;

inline constexpr int trois_appels = 3;
inline constexpr uint8_t reference_sortie = 0xFF;
inline constexpr uint8_t bit_complexe = 0x08;
inline constexpr uint8_t bit_compact = 0x10;
inline constexpr uint8_t bit_pile = 0x20;
// Elements that may be made up of zeros beyond the end of the input.
inline constexpr std::size_t octets_zeros_permis = 512;

inline constexpr mxClassID classes_fuzz[8] = {mxDOUBLE_CLASS, mxINT32_CLASS, mxUINT8_CLASS,
                                              mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT16_CLASS,
                                              mxLOGICAL_CLASS, mxCHAR_CLASS};

inline const std::vector<double>& valeurs_compactes() {
  static const std::vector<double> v{0.0,    1.0,   -1.0,  0.5,   2.0,    3.0,   4.0,
                                     5.0,    6.0,   7.0,   8.0,   9.0,    0.1,   0.01,
                                     0.05,   0.25,  0.999, 1e-12, 1e-300, 1e300, -0.0,
                                     NAN,    INFINITY, -INFINITY, 64.0, 65.0, -0.5, 1.5,
                                     255.0,  256.0, 65535.0, 2147483647.0, 4294967296.0};
  return v;
}

// Sequential reading of the fuzzer's bytes; past the end it yields zeros.
struct lecteur {
  const uint8_t* octets;
  std::size_t reste;

  uint8_t octet() {
    if (reste == 0) return 0;
    --reste;
    return *octets++;
  }
  uint16_t mot() {
    const uint16_t bas = octet();
    return static_cast<uint16_t>(bas | (octet() << 8));
  }
  // Copies up to n bytes into destination; the rest stays as it is (zeros).
  void copier(void* destination, std::size_t n) {
    const std::size_t k = std::min(n, reste);
    if (k > 0) std::memcpy(destination, octets, k);
    octets += k;
    reste -= k;
  }
};

inline tableau tableau_vide() { return hote_local::doubles(0, 0); }

inline tableau lire_tableau(lecteur& l, const std::vector<tableau>& sorties_precedentes) {
  const uint8_t genre = l.octet();
  if (genre == reference_sortie) {
    const uint8_t k = l.octet();
    std::vector<const mxArray*> presentes;
    for (const tableau& t : sorties_precedentes)
      if (t) presentes.push_back(t.get());
    if (presentes.empty()) return tableau_vide();
    return hote_local::copie(presentes[k % presentes.size()]);
  }
  const mxClassID classe = classes_fuzz[genre & 0x07];
  const bool complexe = (genre & bit_complexe) != 0;
  const bool compact = classe == mxDOUBLE_CLASS && (genre & bit_compact) != 0;
  const std::size_t m = l.octet();
  std::size_t n = l.mot();
  const std::size_t pages = (genre & bit_pile) != 0 ? std::max<std::size_t>(1, l.octet()) : 1;
  const std::size_t largeur = compact ? 1 : hote_local::taille_element(classe);
  const std::size_t par_colonne = m * pages * largeur * (complexe ? 2 : 1);
  if (par_colonne > 0 && par_colonne * n > l.reste + octets_zeros_permis)
    n = (l.reste + octets_zeros_permis) / par_colonne;

  tableau t = hote_local::de_classe(classe, m, n * pages, complexe);
  t->pages = pages;
  const std::size_t elements = m * n * pages;
  if (compact) {
    const std::vector<double>& table = valeurs_compactes();
    for (hote_local::donnees_tableau* partie : {&t->reel, &t->imaginaire}) {
      if (partie->empty()) continue;
      for (std::size_t k = 0; k < elements; ++k) {
        const uint8_t b = l.octet();
        (*partie)[k] = b < table.size() ? table[b] : b / 16.0;
      }
    }
  } else {
    l.copier(t->reel.data(), elements * largeur);
    if (complexe) l.copier(t->imaginaire.data(), elements * largeur);
  }
  return t;
}

// One decoded call.
struct appel_fuzz {
  int nlhs = 0;
  std::vector<tableau> entrees;

  std::vector<const mxArray*> pointeurs() const {
    std::vector<const mxArray*> p;
    for (const tableau& t : entrees) p.push_back(t.get());
    return p;
  }
};

inline appel_fuzz lire_appel(lecteur& l, const std::vector<tableau>& sorties_precedentes) {
  appel_fuzz a;
  a.nlhs = l.octet() % 12;
  const int nrhs = l.octet() % 12;
  for (int i = 0; i < nrhs; ++i) a.entrees.push_back(lire_tableau(l, sorties_precedentes));
  return a;
}

// Writing, for the corpus generator: the exact inverse of the reading above.
struct ecrivain {
  std::vector<uint8_t> octets;

  void octet(uint8_t b) { octets.push_back(b); }
  void mot(uint16_t w) {
    octet(static_cast<uint8_t>(w & 0xFF));
    octet(static_cast<uint8_t>(w >> 8));
  }
  void appel(int nlhs, int nrhs) {
    octet(static_cast<uint8_t>(nlhs));
    octet(static_cast<uint8_t>(nrhs));
  }
  void reference(uint8_t k) {
    octet(reference_sortie);
    octet(k);
  }
  void tableau_brut(const mxArray* a) {
    uint8_t genre = 0;
    while (classes_fuzz[genre] != a->classe) ++genre;
    if (a->complexe) genre |= bit_complexe;
    if (a->pages > 1) genre |= bit_pile;
    octet(genre);
    octet(static_cast<uint8_t>(a->m));
    mot(static_cast<uint16_t>(a->n / a->pages));
    if (a->pages > 1) octet(static_cast<uint8_t>(a->pages));
    const std::size_t n = a->m * a->n * hote_local::taille_element(a->classe);
    const auto* reel = reinterpret_cast<const uint8_t*>(a->reel.data());
    octets.insert(octets.end(), reel, reel + n);
    if (a->complexe) {
      const auto* imaginaire = reinterpret_cast<const uint8_t*>(a->imaginaire.data());
      octets.insert(octets.end(), imaginaire, imaginaire + n);
    }
  }
};

// Whether every value of input i lies in [bas, haut] (true for an input not given).
inline bool dans(const appel_fuzz& a, std::size_t i, double bas, double haut) {
  if (i >= a.entrees.size()) return true;
  const mxArray* t = a.entrees[i].get();
  for (std::size_t k = 0; k < t->m * t->n; ++k)
    if (!(t->reel[k] >= bas && t->reel[k] <= haut)) return false;
  return true;
}

}  // namespace essai_fuzz
