#pragma once
// The multiplier laws, one record each: how a law's multipliers take their words from
// the stream and how W is made from them. Every draw path (the whole call, windows,
// giant passes) reads the record instead of naming a law.
#include <cstdint>

#include "tirages/loi.h"

namespace cascade {

// How a law's multipliers take their words, after the angle words of a run of draws.
enum class mots_de_loi : int32_t {
  aucun,            // no word: W depends on the parameters alone
  par_impulsion,    // mots_par_impulsion words for each draw, draw after draw
  paires_polaires,  // one standard normal value per draw, from the polar pairs and the cache
};

// A law's parameters prepared once for a run of draws (a square root, a power's base).
struct loi_preparee {
  double c[4]{};
};

struct description_loi {
  type_de_loi type;
  mots_de_loi mots;
  int32_t mots_par_impulsion;  // par_impulsion only, 0 otherwise
  loi_preparee (*preparer)(const loi& l);
  // W of one draw: from its mots_par_impulsion words (par_impulsion), from its standard
  // normal value g (paires_polaires), or from neither (aucun).
  double (*multiplicateur)(const loi_preparee& p, const uint32_t* mots, double g);
};

// The record of a law, nullptr for a type that is none of the laws.
const description_loi* description_de_loi(type_de_loi t);

}  // namespace cascade
