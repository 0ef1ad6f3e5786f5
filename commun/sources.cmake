# Sources of the common library, one file per line, by subsystem.
set(CASCADE_SOURCES_COMMUN
  alea/alea.cpp
  alea/graine.cpp

  contexte/contexte.cpp

  analyse/ajustement.cpp
  analyse/bootstrap.cpp
  analyse/entrees_analyse.cpp
  analyse/estimateurs.cpp
  analyse/fluctuations.cpp
  analyse/fourier.cpp
  analyse/integration.cpp
  analyse/moindres_carres.cpp
  analyse/spectre.cpp
  analyse/statistiques.cpp
  analyse/theorie.cpp
  analyse/tri_croisements.cpp

  simulation/champ_simule.cpp
  simulation/preparation.cpp
  simulation/validation.cpp

  fenetre/fenetre.cpp

  desagregation/ajustement_grossier.cpp
  desagregation/conservation.cpp
  desagregation/desagregation.cpp

  geant/geant.cpp

  lois/constante.cpp
  lois/log_stable.cpp
  lois/lognormale.cpp
  lois/lois.cpp
  lois/puissance.cpp

  tirages/loi.cpp
  tirages/forme_motif.cpp
  tirages/motifs.cpp
  tirages/multiplieurs.cpp
  tirages/plan_flux.cpp
  tirages/positions.cpp
  tirages/sorties.cpp

  champ/calcul_Qr.cpp
  champ/calcul_Qr_tuiles.cpp
  champ/f_carre_fixe.cpp
  champ/f_carre_variable.cpp
  champ/f_cercle.cpp
  champ/f_ellipse.cpp
  champ/f_polygone.cpp
  champ/f_shaper_cos_carre.cpp
  champ/f_shaper_exp.cpp
  champ/f_shaper_quelconque.cpp
  champ/f_spline.cpp
  champ/formes.cpp
  champ/noyaux.cpp
  champ/noyaux_simples.cpp

  parallele/memoire_travail.cpp
  parallele/parallele.cpp
  parallele/processeur.cpp

  spline/appartient_forme.cpp
  spline/bornes.cpp
  spline/coeffs_spline.cpp
  spline/contour.cpp
  spline/racines.cpp

  hote/memoire.cpp

  zones/cadre.cpp
  zones/ecriture.cpp
  zones/lecture.cpp
  zones/simulation_lue.cpp
  zones/suppression.cpp
  zones/tables_zones.cpp
  zones/verification_liste.cpp
  zones/verification_tirages.cpp)
