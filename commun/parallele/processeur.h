#pragma once
// The vector instruction sets: what the processor runs, detected once here, and which
// forms a computation may use. Every choice of a vectorised form asks avec_avx2 or
// avec_avx512 of the forms its call allows; the base forms run anywhere and give the
// same bytes.
//
// Like the thread setting, the choice is part of a call's compute settings
// (parallele/parallele.h): each plug-in entry reads CASCADE_SIMD during its validation,
// and the forms allowed are passed down with the call scope.
namespace cascade {

// The highest vector forms a computation may use; each level includes those below it.
enum class jeu_instructions { base, avx2, avx512 };

struct reglage_simd {
  jeu_instructions plafond;
  const char* avertissement;  // nullptr, or the warning for an ignored value
};

inline constexpr const char* avertissement_simd =
    "CASCADE_SIMD doit valoir base ou processeur : valeur ignoree !";

// The highest level the processor runs (base where no vector form is compiled).
jeu_instructions jeu_du_processeur();

// Reads CASCADE_SIMD: "base" forces the base forms, "processeur" (or unset) allows every
// form the processor runs. Any other value is ignored with a warning. The first form
// reads the process environment; the second is given the value (null when unset).
reglage_simd lire_reglage_simd();
reglage_simd lire_reglage_simd(const char* valeur);

// The forms a setting of at most plafond allows: never above what the processor runs.
jeu_instructions plafond_permis(jeu_instructions plafond);

// Whether the forms permis allow AVX2, AVX-512.
inline bool avec_avx2(jeu_instructions permis) {
  return static_cast<int>(permis) >= static_cast<int>(jeu_instructions::avx2);
}
inline bool avec_avx512(jeu_instructions permis) {
  return static_cast<int>(permis) >= static_cast<int>(jeu_instructions::avx512);
}

}  // namespace cascade
