#include "lois/lois.h"

namespace cascade {

// The laws' records, each in its own file.
extern const description_loi loi_lognormale;
extern const description_loi loi_puissance;
extern const description_loi loi_constante;
extern const description_loi loi_log_stable;

namespace {

// In number order, from premiere_loi.
const description_loi* const lois[] = {&loi_lognormale, &loi_puissance, &loi_constante,
                                       &loi_log_stable};
static_assert(sizeof lois / sizeof lois[0] == nombre_de_lois, "one record per law number");

}  // namespace

const description_loi* description_de_loi(type_de_loi t) {
  const int32_t k = static_cast<int32_t>(t) - premiere_loi;
  if (k < 0 || k >= nombre_de_lois) return nullptr;
  return lois[k];
}

const description_loi* const* table_des_lois() { return lois; }

}  // namespace cascade
