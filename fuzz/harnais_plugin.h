#pragma once
// What every plug-in harness does with one fuzz input: decode its calls, make each one
// through our host and stop the run (abort) on any fault that a host user would suffer:
// an exception other than the host's error leaving the plug-in, a refusal without a
// message or that created arrays, a requested output left empty, an input modified, an array left alive, or
// outputs that the plug-ins themselves would refuse as inputs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "entrees_fuzz.h"
#include "hote_local.h"
#include "tableau.h"
#include "tirages/tirage.h"
#include "zones/zones.h"

namespace essai_fuzz {

// A fixed clock: one input always draws the same pulses.
inline constexpr uint32_t graine_fuzz = 1234567;

// Whether a call is cheap enough to make (grid and pulse counts kept small). The
// harness refuses the expensive calls, never the plug-in.
using filtre_appel = bool (*)(const appel_fuzz&);
// Checks of a successful call against its inputs and outputs.
using controle_sorties = void (*)(const appel_fuzz&, const hote_local::resultat&);

[[noreturn]] inline void defaut(const char* plugin, const std::string& quoi) {
  std::fprintf(stderr, "defaut de %s : %s\n", plugin, quoi.c_str());
  std::abort();
}

// The data of an input array, to tell whether the call wrote into it.
struct empreinte {
  std::vector<double> reel, imaginaire;
  std::size_t m, n;
  explicit empreinte(const mxArray* a)
      : reel(a->reel.begin(), a->reel.end()),
        imaginaire(a->imaginaire.begin(), a->imaginaire.end()),
        m(a->m),
        n(a->n) {}
  bool meme(const mxArray* a) const {
    auto egaux = [](const std::vector<double>& u, const hote_local::donnees_tableau& v) {
      return u.size() == v.size() &&
             (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0);
    };
    return m == a->m && n == a->n && egaux(reel, a->reel) && egaux(imaginaire, a->imaginaire);
  }
};

// A returned draw matrix and zone list must be accepted as inputs by the zoom and the
// composition.
inline void controler_simulation(const char* plugin, const mxArray* tirages,
                                 const mxArray* liste) {
  if (tirages->classe != mxDOUBLE_CLASS || tirages->m != 6)
    defaut(plugin, "matrice des tirages rendue sans six lignes de doubles");
  if (liste->classe != mxDOUBLE_CLASS || liste->m != 1)
    defaut(plugin, "liste des zones rendue hors d'une ligne de doubles");
  const double* donnees_liste = liste->n > 0 ? liste->reel.data() : nullptr;
  if (const char* message = cascade::verifier_liste_zones(donnees_liste, liste->n))
    defaut(plugin, std::string("liste rendue refusee : ") + message);
  const cascade::tirage* t =
      tirages->n > 0 ? cascade::tirages_de(tirages->reel.data()) : nullptr;
  if (const char* message = cascade::verifier_tirages(t, tirages->n, donnees_liste))
    defaut(plugin, std::string("tirages rendus refuses : ") + message);
}

inline int executer_entree(const char* plugin, const hote_local::module& module,
                           const uint8_t* donnees, std::size_t taille, filtre_appel filtre,
                           controle_sorties controle) {
  const std::size_t vivants_avant = hote_local::tableaux_vivants();
  {
    lecteur l{donnees, taille};
    std::vector<tableau> precedentes;
    for (int k = 0; k < trois_appels && l.reste > 0; ++k) {
      appel_fuzz appel = lire_appel(l, precedentes);
      if (filtre != nullptr && !filtre(appel)) break;
      const std::vector<const mxArray*> entrees = appel.pointeurs();
      std::vector<empreinte> avant;
      for (const mxArray* a : entrees) avant.emplace_back(a);

      hote_local::fixer_horloge(graine_fuzz);
      hote_local::resultat r = module.appeler(appel.nlhs, entrees);
      if (r.exception_etrangere) defaut(plugin, "une exception etrangere a quitte le plug-in");
      for (std::size_t i = 0; i < entrees.size(); ++i)
        if (!avant[i].meme(entrees[i])) defaut(plugin, "une entree a ete modifiee");
      if (r.erreur) {
        if (r.message.empty()) defaut(plugin, "refus sans message");
        if (r.tableaux_liberes > 0) defaut(plugin, "un refus a cree des tableaux");
      } else {
        for (int s = 0; s < appel.nlhs; ++s)
          if (!r.sorties[static_cast<std::size_t>(s)]) defaut(plugin, "sortie demandee absente");
        if (controle != nullptr) controle(appel, r);
      }
      precedentes = std::move(r.sorties);
    }
  }
  if (hote_local::tableaux_vivants() != vivants_avant)
    defaut(plugin, "des tableaux sont restes vivants apres l'appel");
  return 0;
}

// Reading the inputs as a filter does: the first value of a real double array, or NaN.
inline double premiere_double(const appel_fuzz& a, std::size_t i, std::size_t k = 0) {
  if (i >= a.entrees.size()) return NAN;
  const mxArray* t = a.entrees[i].get();
  if (t->classe != mxDOUBLE_CLASS || t->m * t->n <= k) return NAN;
  return t->reel[k];
}

// Whether input i is a real double array with more than k values, as the plug-ins read
// their numeric inputs; any other input is refused by their checks before any work.
inline bool double_lisible(const appel_fuzz& a, std::size_t i, std::size_t k = 0) {
  if (i >= a.entrees.size()) return false;
  const mxArray* t = a.entrees[i].get();
  return t->classe == mxDOUBLE_CLASS && !t->complexe && t->m * t->n > k;
}

// Whether values debut..debut + n - 1 of input i (those that exist) are all finite; a
// call that read them was given a real double array.
inline bool valeurs_finies(const appel_fuzz& a, std::size_t i, std::size_t debut = 0,
                           std::size_t n = SIZE_MAX) {
  const mxArray* t = a.entrees[i].get();
  for (std::size_t k = debut; k < t->m * t->n && k - debut < n; ++k)
    if (!std::isfinite(t->reel[k])) return false;
  return true;
}

}  // namespace essai_fuzz

// One harness per plug-in. The module is loaded once, before the fuzzing starts, so
// that its coverage counters are registered. Each input starts without a stack file in
// the current directory: run the harnesses in a folder of their own (scripts/fuzzer.sh
// does).
#define HARNAIS_PLUGIN(nom, filtre, controle)                                         \
  namespace {                                                                         \
  const hote_local::module* module_fuzz = nullptr;                                    \
  }                                                                                   \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                                \
    module_fuzz = new hote_local::module(nom);                                        \
    return 0;                                                                         \
  }                                                                                   \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) { \
    std::remove("pile.dat");                                                          \
    return essai_fuzz::executer_entree(nom, *module_fuzz, donnees, taille, filtre,    \
                                       controle);                                     \
  }
