/*
 * Derives a shaper flag and a kernel code from motif numbers; angle matters only for motif 1.
 */
#include "tirages/tirage.h"

namespace cascade {

int32_t est_shaper(uint32_t motif) { return (motif == 3 || motif == 4 || motif == 8) ? 1 : 0; }

int32_t code_noyau_de(int32_t motif, int32_t angle) {
  if (motif == 1) return angle == 1 ? 1 : 0;
  return motif;
}

}  // namespace cascade
