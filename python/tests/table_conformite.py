"""The table of calls run through Python, our own host and Octave, in this order, in
one fresh process each. A row is (name, plug-in, nargout, seed, inputs); an input
Ref(row, k) is output k of an earlier row of the same runner."""
from collections import namedtuple

import numpy as np

Ref = namedtuple("Ref", "ligne sortie")
Ligne = namedtuple("Ligne", "nom plugin nargout graine entrees")

CARRE = [[0.2, 0.2], [0.8, 0.2], [0.8, 0.8], [0.2, 0.8], [0.2, 0.2]]
SPLINE_OUVERTE = [[0.5, 0.0], [0.0, 0.4], [-0.5, 0.0], [0.0, -0.3]]
LOSANGE = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 0]]
IMAGE = [[10 * i + j + 1 for j in range(6)] for i in range(5)]
CONTOUR_IMAGE = [[3.2, 0.6], [4.3, 2.7], [2.6, 4.4], [0.7, 2.4], [3.2, 0.6]]
LOI_1 = [1.5, 1, 0.1, 0.05, 1, [0, 0.1, 1], 2, 0]
# A stack of three 16 x 16 noise fields, and a field with NaN nodes (boxes left out).
PILE = np.random.default_rng(5).uniform(0.5, 1.5, (16, 16, 3))
CHAMP_NAN = np.random.default_rng(6).uniform(0.5, 1.5, (13, 12))
CHAMP_NAN[[0, 4, 9], [0, 7, 11]] = np.nan
# A coarse field with a dry and a missing cell, and fine weights for facteur 4.
GROSSIER = np.array([[1.0, 2.0, 0.5], [0.0, 4.0, np.nan], [3.0, 0.25, 8.0], [1.5, 1.0, 2.0]])
POIDS_FINS = np.random.default_rng(7).uniform(0.5, 2.0, (16, 12))
ZOOM = [[0.25, 0.25, 0.5, 0.5], 1 / 64, 0.02, 0.05, Ref("sim_disque", 2), Ref("sim_disque", 3)]

LIGNES = [
    # Simulation: every law, several motifs, both output counts, the warning.
    Ligne("sim_disque", "simuler_cascade", 3, 11, [1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0]),
    Ligne("sim_disque_encore", "simuler_cascade", 3, 11, [1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0]),
    Ligne("sim_carre_tourne", "simuler_cascade", 5, 3, [1, 0.5, 0.05, 1 / 32, 3, [[0.5], [0], [2]], 1, 1]),
    Ligne("sim_avertissement", "simuler_cascade", 3, 5, [0.5, 0.5, 0.1, 1 / 16, 2, [4, 0, 1], 3, 0]),
    Ligne("sim_spline", "simuler_cascade", 3, 9, [1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 6, 1, SPLINE_OUVERTE]),
    Ligne("sim_polygone", "simuler_cascade", 3, 8, [1, 1, 0.1, 1 / 16, 1, [0, 0.2, 1], 5, 0, SPLINE_OUVERTE[:3]]),
    Ligne("sim_ellipse", "simuler_cascade", 3, 4, [1, 1, 0.1, 1 / 16, 1, [-0.1, 0.2, 1], 7, 1, [0.5, 0.2, 0.3]]),
    Ligne("sim_shaper", "simuler_cascade", 3, 2, [1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 8, 0, [[1], [0.5], [0]]]),
    Ligne("sim_une_entree", "simuler_cascade", 3, None, [1]),
    Ligne("sim_quatre_sorties", "simuler_cascade", 4, None, [1, 1, 0.1, 0.1, 1, [0, 0.1, 1], 2, 0]),
    Ligne("sim_loi_inconnue", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 5, [0, 0.1, 1], 2, 0]),
    Ligne("sim_avertit_puis_refuse", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 2, [4, 0, 1], 9, 0]),
    Ligne("sim_complexe", "simuler_cascade", 3, None, [1 + 0.5j, 1, 0.1, 0.1, 1, [0, 0.1, 1], 2, 0]),
    Ligne("sim_int32", "simuler_cascade", 3, None, [np.int32(1), 1, 0.1, 0.1, 1, [0, 0.1, 1], 2, 0]),
    # Parameters that are not finite, each refused at its input's place.
    Ligne("sim_dx_infini", "simuler_cascade", 3, None, [1, 1, 0.1, np.inf, 1, [0, 0.1, 1], 9, 0]),
    Ligne("sim_mu_nan", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 1, [np.nan, 0.1, 1], 2, 0]),
    Ligne("sim_sigma2_infini", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 1, [0, np.inf, 1], 2, 0]),
    Ligne("sim_temp_infini", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 2, [np.inf, 0, 1], 2, 0]),
    Ligne("sim_sigma2_nan", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 1, [0, np.nan, 1], 2, 0]),
    Ligne("sim_temp_nan", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 2, [np.nan, 0, 1], 2, 0]),
    Ligne("sim_ellipse_nan", "simuler_cascade", 3, None,
          [1, 1, 0.1, 0.1, 3, [0.5, 0, 1], 7, 0, [np.nan, 0.2, 0.5]]),
    Ligne("sim_profil_infini", "simuler_cascade", 3, None,
          [1, 1, 0.1, 0.1, 3, [0.5, 0, 1], 8, 0, [1, -np.inf, 0]]),
    Ligne("sim_b_nan_ignore", "simuler_cascade", 3, 6, [1, 1, 0.1, 1 / 16, 3, [0.5, np.nan, 1], 2, 0]),
    # A seeded law 1 call again right after itself (133 pulses: the Gaussian value it
    # leaves waiting would change the next one) and after an unrelated law 1 call.
    Ligne("sim_loi1", "simuler_cascade", 3, 2024, LOI_1),
    Ligne("sim_loi1_encore", "simuler_cascade", 3, 2024, LOI_1),
    Ligne("sim_loi1_autre", "simuler_cascade", 3, 43, [0.5, 1, 0.1, 0.05, 1, [-0.1, 0.2, 1], 7, 1, [0.5, 0.2, 0.3]]),
    Ligne("sim_loi1_apres_autre", "simuler_cascade", 3, 2024, LOI_1),
    # Law 4: two words per pulse, alpha = 1 on its own formula, and its refusals.
    Ligne("sim_loi4", "simuler_cascade", 5, 77, [1, 1, 0.05, 1 / 32, 4, [1.5, 0.1, 1], 2, 0]),
    Ligne("sim_loi4_alpha_1", "simuler_cascade", 3, 78, [1, 1, 0.1, 1 / 16, 4, [1, 0.2, 1], 7, 1, [0.5, 0.2, 0.3]]),
    Ligne("sim_alpha_invalide", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 4, [2.5, 0.1, 1], 2, 0]),
    Ligne("sim_c_infini", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 4, [1.5, np.inf, 1], 2, 0]),
    Ligne("sim_c_nan", "simuler_cascade", 3, None, [1, 1, 0.1, 0.1, 4, [1.5, np.nan, 1], 2, 0]),
    # Windows of seeded simulations: a spline's block with its rows, a shaper's whole
    # grid, and a refusal of the window.
    Ligne("fenetre_spline", "simuler_fenetre", 5, None,
          [[3, 4, 9, 7], 9, 1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 6, 1, SPLINE_OUVERTE]),
    Ligne("fenetre_shaper_entiere", "simuler_fenetre", 3, None,
          [[1, 1, 17, 17], 2, 1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 8, 0, [[1], [0.5], [0]]]),
    Ligne("fenetre_hors_grille", "simuler_fenetre", 3, None,
          [[1, 1, 18, 1], 2, 1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 2, 0]),
    Ligne("fenetre_loi4", "simuler_fenetre", 3, None,
          [[2, 3, 9, 7], 5, 1, 1, 0.05, 1 / 32, 4, [1.2, 0.1, 1], 2, 0]),
    # Zoom: of a simulation, then of that zoom with the coordinate rows.
    Ligne("zoom", "zoomer_cascade", 3, 12, ZOOM),
    # The same zoom again (379 new pulses) and after a zoom of that zoom (205).
    Ligne("zoom_encore", "zoomer_cascade", 3, 12, ZOOM),
    Ligne("zoom_du_zoom", "zoomer_cascade", 5, 13,
          [[[0.1], [0.1], [0.2], [0.2]], 1 / 128, 0.01, 0.02, Ref("zoom", 2), Ref("zoom", 3)]),
    Ligne("zoom_apres_zoom_du_zoom", "zoomer_cascade", 3, 12, ZOOM),
    Ligne("zoom_loi4", "zoomer_cascade", 3, 14,
          [[0.25, 0.25, 0.5, 0.5], 1 / 64, 0.02, 0.05, Ref("sim_loi4", 2), Ref("sim_loi4", 3)]),
    Ligne("zoom_cadre_carre", "zoomer_cascade", 3, None,
          [[[0, 0], [1, 1]], 0.1, 0.02, 0.05, Ref("sim_disque", 2), Ref("sim_disque", 3)]),
    Ligne("zoom_r_min_prec_1", "zoomer_cascade", 3, None,
          [[0, 0, 1, 1], 0.1, 0.02, 1, Ref("sim_disque", 2), Ref("sim_disque", 3)]),
    Ligne("zoom_coin_nan", "zoomer_cascade", 3, None,
          [[np.nan, 0, 0.5, 0.5], 0.1, 0.02, 0.05, Ref("sim_disque", 2), Ref("sim_disque", 3)]),
    Ligne("zoom_dx_infini", "zoomer_cascade", 3, None,
          [[0, 0, 0.5, 0.5], np.inf, 0.02, 0.05, Ref("sim_disque", 2), Ref("sim_disque", 3)]),
    # Composition: cut, then insertion into another simulation.
    Ligne("decoupe", "composer_zones", 2, None, [Ref("sim_disque", 2), Ref("sim_disque", 3), CARRE]),
    Ligne("insertion", "composer_zones", 2, None,
          [Ref("sim_spline", 2), Ref("sim_spline", 3), Ref("decoupe", 1), Ref("decoupe", 2)]),
    Ligne("composer_deux_entrees", "composer_zones", 2, None, [Ref("sim_disque", 2), Ref("sim_disque", 3)]),
    Ligne("composer_une_sortie", "composer_zones", 1, None, [Ref("sim_disque", 2), Ref("sim_disque", 3), CARRE]),
    # Stack: push onto an empty table, pop it back, refusals.
    Ligne("empiler", "pile_etats", 1, None,
          [np.zeros((5, 0), np.int32), Ref("sim_disque", 1), Ref("sim_disque", 2),
           1, 1, 0.05, 1 / 32, 1, [2, 3], Ref("sim_disque", 3)]),
    Ligne("depiler", "pile_etats", 10, None, [Ref("empiler", 1)]),
    Ligne("depiler_vide", "pile_etats", 10, None, [Ref("depiler", 1)]),
    Ligne("empiler_sans_sortie", "pile_etats", 0, None,
          [np.zeros((5, 0), np.int32), 1, 1, 1, 1, 1, 1, 1, 1, 1]),
    # Display conversion: the three modes and their refusals.
    Ligne("gris", "convertir_image", 1, None, [[2, 4, 3]]),
    Ligne("gris_borne", "convertir_image", 1, None, [Ref("sim_disque", 1), 300, 2.9]),
    Ligne("gris_cadre", "convertir_image", 2, None, [0, Ref("gris_borne", 1), [1, 0, 2, 3]]),
    Ligne("gris_cadre_cinq", "convertir_image", 2, None, [0, Ref("gris_borne", 1), [1, 0, 2, 3, 4]]),
    Ligne("gris_deux_entrees", "convertir_image", 1, None, [[2, 4, 3], 1]),
    Ligne("gris_borne_nan", "convertir_image", 1, None, [[2, 4, 3], np.nan, np.inf]),
    # Outline tools.
    Ligne("masque", "masquer_image", 1, None, [CONTOUR_IMAGE, IMAGE]),
    Ligne("masque_octets", "masquer_image", 1, None, [CONTOUR_IMAGE, np.array(IMAGE, np.uint8)]),
    Ligne("masque_une_entree", "masquer_image", 1, None, [CONTOUR_IMAGE]),
    Ligne("trace", "tracer_spline", 1, None, [LOSANGE, 2.9]),
    Ligne("trace_deux_colonnes", "tracer_spline", 1, None, [[[0, 0], [1, 1]], 2]),
    Ligne("trace_k_nan", "tracer_spline", 1, None, [LOSANGE, np.nan]),
    # Theory: of a simulation's inputs (a shaper, an outline), of zone lists, refusals.
    Ligne("theorie_shaper", "theorie_cascade", 10, None,
          [1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 8, 0, [1, 0.5, 0], [0.5, 1, 2]]),
    Ligne("theorie_spline", "theorie_cascade", 3, None,
          [1, 1, 0.1, 1 / 16, 2, [1, 0, 1], 6, 1, SPLINE_OUVERTE, [1, 2], 40]),
    Ligne("theorie_zones", "theorie_cascade", 10, None, [Ref("sim_spline", 3), 0.01, [1, 2]]),
    Ligne("theorie_zones_insertion", "theorie_cascade", 10, None, [Ref("insertion", 2), 0.01]),
    Ligne("theorie_q_nan", "theorie_cascade", 1, None,
          [1, 1, 0.1, 0.1, 1, [0, 0.1, 1], 2, 0, [], [1, np.nan]]),
    Ligne("theorie_huit_entrees", "theorie_cascade", 1, None, LOI_1),
    Ligne("theorie_loi4", "theorie_cascade", 10, None,
          [1, 1, 0.05, 1 / 32, 4, [1.5, 0.1, 1], 2, 0, [], [0.5, 1, 2]]),
    Ligne("theorie_zones_loi4", "theorie_cascade", 10, None, [Ref("sim_loi4", 3), 0.01, [1, 2]]),
    Ligne("theorie_H", "theorie_cascade", 13, None,
          [1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 8, 0, [1, 0.5, 0], [0.5, 1, 2], 1, 0.4]),
    Ligne("theorie_zones_H", "theorie_cascade", 13, None, [Ref("sim_spline", 3), 0.01, [1, 2], 1, -0.2]),
    Ligne("theorie_H_nan", "theorie_cascade", 1, None,
          [1, 1, 0.1, 0.1, 1, [0, 0.1, 1], 2, 0, [], [1, 2], 1, np.nan]),
    # Estimators: a simulation, a stack with every option, NaN boxes with a fit range,
    # the first outputs alone, and refusals.
    Ligne("analyse", "analyser_champ", 11, None, [Ref("sim_disque", 1), 1 / 32]),
    Ligne("analyse_premieres", "analyser_champ", 2, None, [Ref("sim_disque", 1), 1 / 32]),
    Ligne("analyse_pile", "analyser_champ", 11, None,
          [PILE, 0.5, [-1, 0.5, 2, 3], [1, 2, 4, 8, 16], [1, 4], [0.5, 1, 2], 2]),
    Ligne("analyse_nan", "analyser_champ", 11, None, [CHAMP_NAN, 1, [], [1, 2, 3, 4, 6], [1, 4]]),
    Ligne("analyse_fluctuations", "analyser_champ", 16, None, [CHAMP_NAN, 1, [], [1, 2, 3, 4, 6], [1, 4]]),
    Ligne("analyse_H_tenu", "analyser_champ", 16, None,
          [PILE - 1, 0.5, [0.5, 2], [], [], [], [], [], [], 0.3]),
    Ligne("analyse_H_hors", "analyser_champ", 1, None, [PILE, 1, [], [], [], [], [], [], [], 1]),
    Ligne("analyse_H_nan_noeud", "analyser_champ", 1, None,
          [CHAMP_NAN, 1, [], [], [], [], [], [], [], np.nan]),
    Ligne("analyse_une_entree", "analyser_champ", 1, None, [PILE]),
    Ligne("analyse_negatif", "analyser_champ", 1, None, [[[1, 2], [-1, 1]], 1]),
    Ligne("analyse_cotes_egaux", "analyser_champ", 1, None, [PILE, 1, [], [2, 2]]),
    Ligne("analyse_q_dtm_un", "analyser_champ", 5, None, [PILE, 1, [], [], [], [], 1]),
    Ligne("analyse_entiers", "analyser_champ", 1, None, [np.ones((4, 4), np.int32), 1]),
    # Calibration: a simulated field, an outline's field with its shape, a stack with
    # every option (mu freed, densite held), and refusals.
    Ligne("ajuste_champ", "ajuster_cascade", 8, None,
          [Ref("sim_disque", 1), 1 / 32, 1, 2, 0, [], [0.5, 1.5, 2], [], 0.05, [1 / 16, 1]]),
    Ligne("ajuste_ellipse", "ajuster_cascade", 3, None,
          [Ref("sim_ellipse", 1), 1 / 16, 1, 7, 1, [0.5, 0.2, 0.3], [], [], 0.1, [1 / 16, 1]]),
    Ligne("ajuste_pile", "ajuster_cascade", 8, None,
          [PILE, 0.5, 1, 2, 0, [], [-1, 0.5, 2, 3], [np.nan, np.nan, 1], 0.1, [1, 8], 1]),
    Ligne("ajuste_loi4", "ajuster_cascade", 8, None,
          [Ref("sim_loi4", 1), 1 / 32, 4, 2, 0, [], [0.5, 1.5, 2], [], 0.05, [1 / 16, 1]]),
    Ligne("ajuste_une_entree", "ajuster_cascade", 1, None, [PILE]),
    Ligne("ajuste_H_tenu", "ajuster_cascade", 9, None,
          [PILE - 0.2, 0.5, 3, 2, 0, [], [], [], 0.5, [1, 8], [], 0, 0.3]),
    Ligne("ajuste_H_hors", "ajuster_cascade", 1, None, [PILE, 0.5, 3, 2, 0, [], [], [], [], [], [], [], -1]),
    Ligne("ajuste_rien_de_libre", "ajuster_cascade", 1, None, [PILE, 0.5, 3, 2, 0, [], [], [0.5, 0, 1]]),
    Ligne("ajuste_constant", "ajuster_cascade", 1, None,
          [np.ones((16, 16)), 1 / 16, 3, 2, 0, [], [], [], [], [1 / 16, 1]]),
    # Downscaling: each mode (by its code) with dry and missing cells, weights and r_max,
    # a law fitted from the coarse field, a refusal.
    Ligne("desagrege_cellule", "desagreger_champ", 1, None,
          [GROSSIER, 1, 4, 1, [-0.05, 0.1, 1], 2, 0, [], 9]),
    Ligne("desagrege_lisse_poids", "desagreger_champ", 1, None,
          [GROSSIER, 0.5, 4, 2, [0.5, 0, 1], 1, 1, [], 10, 2, POIDS_FINS, 3]),
    Ligne("desagrege_globale", "desagreger_champ", 1, None,
          [GROSSIER, 1, 3, 3, [0.6, 0, 1], 3, 0, [], 11, 3]),
    Ligne("desagrege_ajustee", "desagreger_champ", 2, None, [PILE[:8, :8, 0], 1, 2, 1, [], 2, 0, [], 12]),
    Ligne("desagrege_negatif", "desagreger_champ", 1, None, [[[1, -1]], 1, 2, 1, [0, 0.1, 1], 2, 0, [], 1]),
    # Fractional integration: mirrored and periodic, a prime size, refusals (stacks come
    # back as 3-D arrays in Octave only: their pages are checked by the C++ and Octave tests).
    Ligne("integre", "integrer_champ", 1, None, [Ref("sim_disque", 1), 0.4, 1 / 32]),
    Ligne("integre_periodique", "integrer_champ", 1, None,
          [np.random.default_rng(7).uniform(-1, 1, (13, 11)), -0.3, 0.5, 1]),
    Ligne("integre_H_un", "integrer_champ", 1, None, [PILE[:, :, 0], 1]),
    Ligne("integre_periodique_refuse", "integrer_champ", 1, None, [PILE[:, :, 1], 0.2, [], 2]),
]


# Rows that repeat an earlier seeded call after other calls: (row, earlier row).
REPRISES = [("sim_loi1_encore", "sim_loi1"), ("sim_loi1_apres_autre", "sim_loi1"),
            ("zoom_encore", "zoom"), ("zoom_apres_zoom_du_zoom", "zoom")]
