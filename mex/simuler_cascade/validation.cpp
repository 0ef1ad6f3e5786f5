// Checks of the simulation inputs, in their fixed order, and the derived values.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hote/entrees.h"
#include "simulation.h"
#include "tirages/loi.h"
#include "tirages/tirage.h"

namespace cascade {
namespace {

void exiger(bool condition, const char* message) {
  if (!condition) mexErrMsgTxt(message);
}

// A real full double 1 × 1 array.
bool scalaire_double(const mxArray* a) { return est_reel_double(a) && est_scalaire(a); }

// A strictly positive scalar; NaN is not.
double scalaire_positif(const mxArray* a, const char* message) {
  exiger(scalaire_double(a) && premiere_valeur(a) > 0.0, message);
  return premiere_valeur(a);
}

// An integer-valued scalar: truncated toward zero to an unsigned 32-bit integer and
// tested against [premier, dernier]. NaN and values outside the 32-bit range fail the
// range test before any conversion.
int32_t entier_dans(const mxArray* a, uint32_t premier, uint32_t dernier,
                    const char* message_scalaire, const char* message_plage) {
  exiger(scalaire_double(a), message_scalaire);
  const double v = premiere_valeur(a);
  exiger(v > -1.0 && v < 4294967296.0, message_plage);
  const uint32_t n = static_cast<uint32_t>(v);
  exiger(n >= premier && n <= dernier, message_plage);
  return static_cast<int32_t>(n);
}

}  // namespace

parametres_simulation valider_entrees(int nlhs, int nrhs, const mxArray* prhs[]) {
  parametres_simulation p;
  exiger(nrhs == 8 || nrhs == 9, "Il faut huit ou neuf arguments en entree !");
  exiger(nlhs == 3 || nlhs == 5, "Il faut trois ou cinq arguments en sortie !");

  p.x_max = scalaire_positif(prhs[0], "x_max doit etre un scalaire strictement positif !");
  p.y_max = scalaire_positif(prhs[1], "y_max doit etre un scalaire strictement positif !");
  p.r_min = scalaire_positif(prhs[2], "r_min doit etre un scalaire strictement positif !");
  exiger(p.r_min < 1.0, "r_min doit etre strictement inferieur a 1 !");
  p.c = 1.0 / (p.r_min * p.r_min) - 1.0;
  p.dx = scalaire_positif(prhs[3], "dx doit etre un scalaire strictement positif !");
  // nx and ny: their range is checked with the limits below.
  const double colonnes = p.x_max / p.dx;
  const double lignes = p.y_max / p.dx;

  p.loi.type_loi = entier_dans(prhs[4], premiere_loi, derniere_loi, "type_loi doit etre un scalaire !", message_loi_inconnue);
  exiger(est_reel_double(prhs[5]) && est_vecteur_de(prhs[5], 3),
         "Mauvais nombre de parametres de loi !");
  const double* parametres = mxGetPr(prhs[5]);
  p.loi.a = parametres[0];
  p.loi.b = parametres[1];
  p.loi.densite = parametres[2];
  if (const char* message = refus_parametres_loi(p.loi)) mexErrMsgTxt(message);
  const normalisation_loi n_loi = normalisation(p.loi);
  p.L = n_loi.L;
  if (n_loi.K < -1.0) mexWarnMsgTxt("La convergence n'est pas guarantie !");

  p.motif = entier_dans(prhs[6], premier_motif, dernier_motif, "motif doit etre un scalaire !", "type de motif inconnu !");
  p.angle = entier_dans(prhs[7], 0, 1, "angle doit etre un scalaire !",
                        "angle doit etre egal a 0 ou 1 !");

  if (a_donnees_forme(p.motif)) {
    exiger(nrhs == 9, "Il faut neuf arguments en entree !");
    const mxArray* forme = prhs[8];
    const std::size_t m = mxGetM(forme), n = mxGetN(forme);
    switch (classe_de(p.motif)) {
      case classe_forme::contour:
        exiger(est_reel_double(forme) && n == 2 &&
                   m >= static_cast<std::size_t>(points_minimum_contour(p.motif)),
               "La matrice des points de la forme est invalide !");
        p.n_points = static_cast<int32_t>(m);
        p.points = mxGetPr(forme);
        break;
      case classe_forme::ellipse: {
        exiger(est_reel_double(forme) &&
                   mxGetNumberOfElements(forme) >= static_cast<std::size_t>(valeurs_ellipse),
               "Il faut au moins trois valeurs pour definir l'ellipse !");
        const double* e = mxGetPr(forme);
        p.ellipse_motif = ellipse{e[0], e[1], e[2]};
        break;
      }
      default:
        exiger(est_reel_double(forme) && std::min(m, n) == 1 &&
                   std::max(m, n) >= static_cast<std::size_t>(valeurs_minimum_profil),
               "Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !");
        p.shaper_motif.n_valeurs = static_cast<int32_t>(std::max(m, n));
        p.shaper_motif.valeurs = mxGetPr(forme);
        break;
    }
  }
  p.code_noyau = code_noyau_de(p.motif, p.angle);

  // Limits of the 32-bit grid and candidate counts, before anything is allocated.
  exiger(colonnes < 2147483647.0 && lignes < 2147483647.0,
         "La grille est trop grande : x_max/dx et y_max/dx doivent rester sous 2147483647 !");
  p.nx = static_cast<int32_t>(colonnes) + 1;
  p.ny = static_cast<int32_t>(lignes) + 1;
  exiger(static_cast<int64_t>(p.nx) * p.ny <= INT32_MAX,
         "La grille a trop de noeuds : nx*ny doit rester sous 2147483648 !");
  const double candidats = candidats_simulation(p.loi.densite, p.c, p.x_max, p.y_max);
  exiger(candidats < 2147483648.0,
         "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !");
  p.N = static_cast<int32_t>(candidats);
  return p;
}

}  // namespace cascade
