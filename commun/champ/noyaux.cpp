// The kernel tables, indexed by kernel code.
#include "champ/noyaux.h"

namespace cascade {

const noyau noyaux[9] = {
    f_carre_fixe,         // 0: motif 1, fixed
    f_carre_variable,     // 1: motif 1, turned
    f_cercle,             // 2
    f_shaper_cos_carre,   // 3
    f_shaper_exp,         // 4
    f_polygone,           // 5
    f_spline,             // 6
    f_ellipse,            // 7
    f_shaper_quelconque,  // 8
};

const noyau noyaux_simples[9] = {
    f_carre_fixe_simple, f_carre_variable_simple, f_cercle_simple,     f_shaper_cos_carre,
    f_shaper_exp,        f_polygone_simple,       f_spline_simple,     f_ellipse_simple,
    f_shaper_quelconque_simple,
};

}  // namespace cascade
