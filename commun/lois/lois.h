#pragma once
// The multiplier laws, one record each (one file per law, the table in lois.cpp): the
// law's number, name and parameter names, its checks and messages, its normalisation,
// E[W^s] and its derivative, how its multipliers take their words from the stream and
// how W is made from them, and its fit bounds, start grid and starting values. Every
// reader (the checks, the draw paths, the theory, the fit, the plug-ins and Python)
// asks the record instead of naming a law.
//
// Adding a law: a file lois/<name>.cpp defining its record, a line in the table of
// lois.cpp and its number in type_de_loi (tirages/loi.h).
#include <cstdint>

#include "tirages/loi.h"

namespace cascade {

// How a law's multipliers take their words, after the angle words of a run of draws.
enum class mots_de_loi : int32_t {
  aucun,            // no word: W depends on the parameters alone
  par_impulsion,    // mots_par_impulsion words for each draw: draw k takes the law's
                    // words k·m .. k·m + m - 1, as successive draws consume them
  paires_polaires,  // one standard normal value per draw, from the polar pairs and the cache
};

// The most words a par_impulsion law takes per draw (the draw paths' buffers).
inline constexpr int32_t mots_par_impulsion_max = 4;

// A law's parameters prepared once for a run of draws (a square root, a power's base).
struct loi_preparee {
  double c[4]{};
};

// One axis of the fit's start grid: n values from bas to haut, evenly or in ratio.
struct axe_depart {
  double bas = 0.0, haut = 0.0;
  int32_t n = 0;
  bool logarithmique = false;
};

struct description_loi {
  type_de_loi type;
  const char* nom;                  // "log-normale", ...
  const char* noms_parametres[3];   // of [a, b, densite]; "" for a b the law does not read

  // Checks. refus: the law's own parameters once the density is accepted (NaN refused),
  // nullptr when accepted. refus_non_fini: those its multipliers read that are not
  // finite, nullptr when they are.
  const char* (*refus)(const loi& l);
  const char* (*refus_non_fini)(const loi& l);

  // L (the field divided by r_min^L) and K (K < -1: convergence not guaranteed).
  normalisation_loi (*normalisation)(const loi& l);
  // E[W^s] (+inf when it diverges) and its derivative in s.
  double (*moment)(const loi& l, double s);
  double (*derivee_moment)(const loi& l, double s);
  // The universal multifractal's alpha the cascade approaches, NaN when none.
  double (*alpha_universel)(const loi& l);
  // The law the shapers' theory integrates (a zero that a power would not take moved
  // off it), nullptr for the law itself.
  loi (*loi_des_shapers)(const loi& l);

  // The draws.
  mots_de_loi mots;
  int32_t mots_par_impulsion;  // par_impulsion only, 0 otherwise
  loi_preparee (*preparer)(const loi& l);
  // W of one draw: from its mots_par_impulsion words (par_impulsion), from its standard
  // normal value g (paires_polaires), or from neither (aucun).
  double (*multiplicateur)(const loi_preparee& p, const uint32_t* mots, double g);

  // The fit of [a, b, densite].
  double bas[3], haut[3];       // bounds
  double depart[3];             // starting values of the free ones (b ignored if unread)
  double a_verifie;             // a free parameter a stands in at this value in the checks
  bool b_lu;                    // whether the law reads b
  axe_depart axes[2];           // start grid of a and b (densite solved for at each node)
  bool mu_lie;                  // a free a may be tied to b by a = -b/2 (E[W] = 1)
};

// The record of a law, nullptr for a type that is none of the laws.
const description_loi* description_de_loi(type_de_loi t);

// The laws in number order: nombre_de_lois of them, numbered premiere_loi on.
const description_loi* const* table_des_lois();
inline constexpr int32_t nombre_de_lois = derniere_loi - premiere_loi + 1;

}  // namespace cascade
