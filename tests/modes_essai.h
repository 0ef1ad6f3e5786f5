#pragma once
// The mode enumerations from the numbers that the tests' tables of cases use.
#include "tirages/loi.h"
#include "tirages/motifs.h"

namespace essai {

inline cascade::motif_impulsion motif(int m) { return static_cast<cascade::motif_impulsion>(m); }
inline cascade::type_de_noyau noyau(int code) { return static_cast<cascade::type_de_noyau>(code); }
inline cascade::type_de_loi type_loi(int t) { return static_cast<cascade::type_de_loi>(t); }

}  // namespace essai
