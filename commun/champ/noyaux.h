#pragma once
// The nine shape kernels, reached through the tables noyaux and noyaux_simples.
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

// The plain path's forms of the kernels that the threaded path computes otherwise:
// the outline crossings counted node by node, the squares, the disc, the ellipse and the
// sampled profile one node after another (the threaded path takes eight rows at a time
// where AVX-512 runs, and the disc and the ellipse four where AVX2 runs).
void f_carre_fixe_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_carre_variable_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_cercle_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_ellipse_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_polygone_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_spline_simple(const contexte_champ&, const position_tiree&, const tirage&);
void f_shaper_quelconque_simple(const contexte_champ&, const position_tiree&, const tirage&);

}  // namespace cascade
