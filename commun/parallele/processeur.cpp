/*
 * Finds the processor's vector level and reads the CASCADE_SIMD ceiling separately; the two meet
 * only in plafond_permis, which keeps the lower.
 */
#include "parallele/processeur.h"

#include <cstdlib>
#include <cstring>


namespace cascade {
namespace {

jeu_instructions detecter() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  // Tested from the highest level down, because a processor with AVX-512F would also pass the AVX2
  // test.
  if (__builtin_cpu_supports("avx512f")) return jeu_instructions::avx512;
  if (__builtin_cpu_supports("avx2")) return jeu_instructions::avx2;
#endif
  return jeu_instructions::base;
}

jeu_instructions plus_bas(jeu_instructions a, jeu_instructions b) {
  // Relies on the enumerators being declared in ascending order.
  return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}

}  // namespace

jeu_instructions jeu_du_processeur() {
  static const jeu_instructions processeur = detecter();
  return processeur;
}

reglage_simd lire_reglage_simd() { return lire_reglage_simd(std::getenv("CASCADE_SIMD")); }

reglage_simd lire_reglage_simd(const char* valeur) {
  // With no restriction the ceiling is avx512 (2); on an AVX2 processor (1), plafond_permis brings
  // it down to avx2.
  reglage_simd reglage{jeu_instructions::avx512, nullptr};
  if (valeur != nullptr) {
    if (std::strcmp(valeur, "base") == 0) reglage.plafond = jeu_instructions::base;
    else if (std::strcmp(valeur, "processeur") != 0) reglage.avertissement = avertissement_simd;
  }
  return reglage;
}

jeu_instructions plafond_permis(jeu_instructions plafond) {
  return plus_bas(plafond, jeu_du_processeur());
}


}  // namespace cascade
