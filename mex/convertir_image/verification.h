#pragma once
// The checks of a conversion call: argument counts, then each input in order.
#include <cstdint>

#include "cadre.h"
#include "mex.h"

namespace cascade {

enum class mode_conversion {
  etirement_complet,  // (field) -> grey image
  etirement_borne,    // (field, lo, hi) -> grey image
  plage_cadre         // (any, grey image, frame) -> minimum, maximum
};

// Refuses any other pair of counts.
mode_conversion choisir_mode(int nlhs, int nrhs);

// A non-empty real double matrix.
void verifier_champ(const mxArray* champ);

// The grey level of input lo or hi: the low 8 bits of its first element, truncated.
uint8_t lire_niveau(const mxArray* niveau);

// A real uint8 image and a frame of four doubles naming only elements of it.
cadre_zoom verifier_cadre(const mxArray* image, const mxArray* cadre);

}  // namespace cascade
