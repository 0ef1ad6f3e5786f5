#pragma once
// The multiplier laws: complete draw records from retained positions.
#include <cmath>
#include <cstdint>

#include "alea/alea.h"
#include "tirages/loi.h"
#include "tirages/motifs.h"
#include "tirages/tirage.h"

#include "parallele/parallele.h"

namespace cascade {

// Fills tirages[0..n-1] from positions[0..n-1]: centre and size, an angle for every
// pulse, the identifiers, then the multipliers of the law (angles first, then W), as
// the law's record (lois/lois.h) says, the words drawn from alea as the stream plan
// lays them out.
void tirer_multiplieurs(portee_appel& portee, generateur& alea, const position_tiree* positions,
                        int32_t n, tirage* tirages, loi l, motif_impulsion motif, int32_t angle, type_de_noyau code_noyau,
                        int32_t indice_forme, int32_t indice_zone);

// Centre and size of p, the angle of the uniform u_angle and the identifiers into t;
// W is left for the law's pass.
void ecrire_tirage(const position_tiree& p, double u_angle, motif_impulsion motif, int32_t angle,
                   type_de_noyau code_noyau, int32_t indice_forme, int32_t indice_zone, tirage& t);

}  // namespace cascade
