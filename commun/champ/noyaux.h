#pragma once
// The nine shape kernels, reached through the table noyaux.
#include "champ/champ.h"

namespace cascade {

void f_carre_fixe(const contexte_champ&, const position_tiree&, const tirage&);
void f_carre_variable(const contexte_champ&, const position_tiree&, const tirage&);
void f_cercle(const contexte_champ&, const position_tiree&, const tirage&);
void f_shaper_cos_carre(const contexte_champ&, const position_tiree&, const tirage&);
void f_shaper_exp(const contexte_champ&, const position_tiree&, const tirage&);
void f_polygone(const contexte_champ&, const position_tiree&, const tirage&);
void f_spline(const contexte_champ&, const position_tiree&, const tirage&);
void f_ellipse(const contexte_champ&, const position_tiree&, const tirage&);
void f_shaper_quelconque(const contexte_champ&, const position_tiree&, const tirage&);

}  // namespace cascade
