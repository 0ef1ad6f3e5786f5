#pragma once
// The vector instruction sets: what the processor runs, detected once here, and which
// forms a computation may use. Every choice of a vectorised form asks avec_avx2 or
// avec_avx512; the base forms run anywhere and give the same bytes.
//
// Like the thread setting, the choice is part of a call's compute settings
// (parallele/parallele.h): each plug-in entry reads CASCADE_SIMD during its validation
// and its call scope puts the choice in force. Outside any scope the module's own choice
// applies: the environment's as it is when the module is loaded, so that unit tests of
// the core follow CASCADE_SIMD too.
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

// Fixes the forms in force (the call scope's, else the module's) to plafond_permis(plafond).
void fixer_jeu_instructions(jeu_instructions plafond);
jeu_instructions jeu_instructions_courant();

bool avec_avx2();
bool avec_avx512();

}  // namespace cascade
