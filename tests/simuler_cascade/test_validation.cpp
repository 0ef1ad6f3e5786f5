// The checks of simuler_cascade, in their order: each case fails one step (and often a
// later one too, which must not be the one reported).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hote/graine_essai.h"
#include "hote_local.h"

using namespace hote_local;

namespace {

using hote_local::pointeurs;

// NaN makes every ordered comparison false, so a check written as "refuse when v <= 0" would let
// it through. The table therefore expects NaN to be refused like an out-of-range value: x_max NaN
// gives X_MAX, and angle NaN gives ANGLE_01.
const double nan_ = std::numeric_limits<double>::quiet_NaN();
// Infinity passes a plain positivity check, so it is stopped at various later points: dx by its
// own finiteness message, r_min by the bound of 1, x_max by the grid size and the density by the
// candidate count.
const double inf_ = std::numeric_limits<double>::infinity();

// A small valid call: disc motif, constant law, 8 candidates on a 5 × 5 grid.
std::vector<tableau> entrees_de_base() {
  // The order of these pushes is the argument order of the call. The modifications below address
  // the inputs by position, 0 to 7, so inserting one here would shift every index they use.
  std::vector<tableau> e;
  e.push_back(scalaire(1.0));                 // x_max
  e.push_back(scalaire(1.0));                 // y_max
  e.push_back(scalaire(0.5));                 // r_min
  e.push_back(scalaire(0.25));                // dx
  e.push_back(scalaire(3.0));                 // type_loi
  e.push_back(ligne({0.5, 0.0, 1.0}));        // a, b, densite
  e.push_back(scalaire(2.0));                 // motif
  e.push_back(scalaire(0.0));                 // angle
  return e;
}

using modification = std::function<void(std::vector<tableau>&)>;

// Swaps input k for a double scalar. The slot must already exist, so this can only touch the eight
// base inputs, not add a ninth. The captures are by value because the lambda outlives this call
// inside the table.
modification fixer(std::size_t k, double v) {
  return [=](std::vector<tableau>& e) { e[k] = scalaire(v); };
}
// Used where the class, the shape or the complexity of the input is what is wrong. It takes a
// factory rather than an array, so the array is built only when the case runs and not while the
// table is being assembled.
modification remplacer(std::size_t k, std::function<tableau()> fabrique) {
  return [=](std::vector<tableau>& e) { e[k] = fabrique(); };
}
// Sets the law and its parameters together, since the meaning of the first two parameters and
// their checks depend on the law. The vector becomes a single row of whatever length is given, so
// loi(3, {0.5, 1}) is also how a wrong parameter count is produced.
modification loi(double type, std::vector<double> parametres) {
  return [=](std::vector<tableau>& e) {
    e[4] = scalaire(type);
    e[5] = ligne(parametres);
  };
}
// With a factory, the shape is appended after the eight base inputs and so becomes the ninth.
// Without one, the list keeps eight entries, which is a valid count in itself: motif(5) alone must
// pass the argument count check and fail later with NEUF.
modification motif(double m, std::function<tableau()> forme = nullptr) {
  return [=](std::vector<tableau>& e) {
    e[6] = scalaire(m);
    if (forme) e.push_back(forme());
  };
}
// Applies the modifications in list order to the same inputs, so a later one wins if two touch the
// same slot. It is used to plant two faults in one call and see which is reported.
modification ensemble(std::vector<modification> toutes) {
  return [=](std::vector<tableau>& e) {
    for (const modification& m : toutes) m(e);
  };
}

// One row of the table: the outputs requested, the change made to the base inputs and the exact
// refusal expected. The name is only used to identify the row when an expectation fails.
struct cas_validation {
  std::string nom;
  int nlhs;
  modification changer;
  const char* message;  // nullptr: accepted
};

// The messages are compared whole with what the module reports, so any change of wording there,
// even an accent or a space, has to be repeated here. They are declared roughly in the order of
// the checks.
const char* const ENTREES = "Il faut huit ou neuf arguments en entree !";
const char* const SORTIES = "Il faut trois ou cinq arguments en sortie !";
const char* const X_MAX = "x_max doit etre un scalaire strictement positif !";
const char* const Y_MAX = "y_max doit etre un scalaire strictement positif !";
// Covers the class as well as the sign: a uint8 value of 1 gets this message and not the next one,
// because it is refused for its class before its value is compared with 1.
const char* const R_MIN = "r_min doit etre un scalaire strictement positif !";
const char* const R_MIN_1 = "r_min doit etre strictement inferieur a 1 !";
const char* const DX = "dx doit etre un scalaire strictement positif !";
const char* const DX_FINI = "dx doit etre fini !";
const char* const TYPE_LOI = "type_loi doit etre un scalaire !";
// The law is truncated toward zero before it is looked up: 3.9 counts as 3, and -0.5 counts as 0,
// which is no law. Values beyond the int range must be refused too; 2^32 + 1 is in the table
// because wrapping to 32 bits would turn it into law 1.
const char* const LOI_INCONNUE = "Loi inconnue !";
// Exactly three doubles in a row or in a column are required, even for laws that ignore the second
// one: a NaN there is accepted with laws 2 and 3, but leaving the value out is not.
const char* const PARAMETRES = "Mauvais nombre de parametres de loi !";
// This comes before the checks on the law's own parameters: a density of -1 with W0 = 2 reports
// the density. An infinite density passes here and is caught by CANDIDATS.
const char* const DENSITE = "La parametre de densite de la loi doit etre strictement positif !";
const char* const SIGMA2 = "Le parametre sigma2 doit etre positif !";
const char* const TEMP = "Le parametre Temp doit etre strictement positif !";
const char* const W0 = "Le parametre W0 doit etre positif et strictement inferieur a 1 !";
// Finiteness is tested after the range checks of the same law, so mu NaN with a negative sigma2
// reports SIGMA2. An infinite mu is refused even when sigma2 is 0.
const char* const MU_FINI = "Le parametre mu doit etre fini !";
const char* const SIGMA2_FINI = "Le parametre sigma2 doit etre fini !";
const char* const TEMP_FINI = "Le parametre Temp doit etre fini !";
const char* const ALPHA = "Le parametre alpha doit etre strictement positif et inferieur ou egal a 2 !";
const char* const C_LOI = "Le parametre C doit etre positif !";
const char* const C_FINI = "Le parametre C doit etre fini !";
const char* const MOTIF = "motif doit etre un scalaire !";
const char* const MOTIF_INCONNU = "type de motif inconnu !";
const char* const ANGLE = "angle doit etre un scalaire !";
// The angle is truncated toward zero like the law and the motif, so -0.5 counts as 0 and 1.9 as 1,
// and both are accepted, while 2 and -1 are refused.
const char* const ANGLE_01 = "angle doit etre egal a 0 ou 1 !";
// Differs from ENTREES: eight inputs are a valid count, but motifs 5 to 8 also need a shape.
// Motifs 1 to 4 ignore a ninth input, whatever its class.
const char* const NEUF = "Il faut neuf arguments en entree !";
// Two columns of doubles are required, with at least three rows for motif 5 and four for motif 6,
// so the same three points are accepted by one and refused by the other. The dimensions are
// checked before the values: three points with a NaN under motif 6 still give this message.
const char* const POINTS = "La matrice des points de la forme est invalide !";
const char* const NON_FINI = "Le contour contient des points non finis (NaN ou Inf) !";
// The number of elements counts, not the layout: a column of three or a 2x2 matrix is accepted,
// while a 0x3 array is refused because it holds nothing.
const char* const ELLIPSE = "Il faut au moins trois valeurs pour definir l'ellipse !";
const char* const SHAPER =
    "Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !";
// Only the first three values are examined, so a NaN in fourth place is accepted.
const char* const ELLIPSE_FINIE = "Les valeurs de l'ellipse doivent etre finies !";
const char* const SHAPER_FINI = "Les points du shaper doivent etre finis !";
// Checked after the law, the motif and the shape: an infinite x_max with motif 9 reports the
// motif. With x_max = 1, dx = 1e-10 asks for 1e10 steps, beyond the limit.
const char* const GRILLE =
    "La grille est trop grande : x_max/dx et y_max/dx doivent rester sous 2147483647 !";
// Each side can fit while the product does not. With x_max = 1, y_max = 2147483646 and dx = 1, the
// grid has 2 columns and 2147483647 rows, about 4.3e9 nodes.
const char* const NOEUDS = "La grille a trop de noeuds : nx*ny doit rester sous 2147483648 !";
// The last check in the table's order. In the base call the count is (2/pi)·3·2·2 + 0.5 = 8.1,
// truncated to 8; a density of 1e9 raises it to about 7.6e9. With r_min = 1e-200, the square
// underflows to 0 and its inverse is infinite.
const char* const CANDIDATS =
    "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !";

// A square of side 0.5 centred on the origin, stored column by column: four x values, then four y
// values. Four points is the smallest outline that motif 6 accepts.
tableau carre_points() { return doubles(4, 2, {-0.25, 0.25, 0.25, -0.25, -0.25, -0.25, 0.25, 0.25}); }

// Rows with a single fault show that a check exists; rows with two faults fix its place relative
// to another check. When a check is added or moved, the two-fault rows around it are the ones that
// tell whether the reporting order has changed. Rows with a null message sit next to the refusals
// they border, such as W0 = 0 beside W0 = -0.1, so that a bound made too strict is noticed as
// well.
std::vector<cas_validation> cas() {
  auto rien = [](std::vector<tableau>&) {};
  // Drops the angle, the last base input, leaving seven. Paired with four outputs, it shows that
  // the inputs are counted before the outputs.
  auto retirer = [](std::vector<tableau>& e) { e.pop_back(); };
  // Makes nine inputs while the motif stays at 2, which has no use for a shape, so the call must
  // be accepted.
  auto ajouter = [](std::vector<tableau>& e) { e.push_back(scalaire(0.0)); };
  return {
      {"entrees de base", 3, rien, nullptr},
      {"cinq sorties", 5, rien, nullptr},
      {"sept entrees", 3, retirer, ENTREES},
      {"dix entrees", 3, [](std::vector<tableau>& e) { e.push_back(scalaire(0)); e.push_back(scalaire(0)); }, ENTREES},
      {"sept entrees et quatre sorties", 4, retirer, ENTREES},
      {"neuvieme entree ignoree pour les motifs 1 a 4", 3, ajouter, nullptr},
      {"neuvieme entree non double ignoree", 3, [](std::vector<tableau>& e) { e.push_back(octets(1, 1)); }, nullptr},
      {"quatre sorties", 4, rien, SORTIES},
      {"une sortie", 1, rien, SORTIES},
      {"aucune sortie", 0, rien, SORTIES},
      {"six sorties et x_max nul", 6, fixer(0, 0.0), SORTIES},
      {"x_max nul", 3, fixer(0, 0.0), X_MAX},
      {"x_max negatif et y_max nul", 3, ensemble({fixer(0, -1.0), fixer(1, 0.0)}), X_MAX},
      {"x_max NaN", 3, fixer(0, nan_), X_MAX},
      {"x_max en ligne", 3, remplacer(0, [] { return ligne({1.0, 1.0}); }), X_MAX},
      {"x_max vide", 3, remplacer(0, [] { return doubles(0, 0); }), X_MAX},
      {"x_max entier", 3, remplacer(0, [] { return entiers32(1, 1, {1}); }), X_MAX},
      {"x_max complexe", 3, remplacer(0, [] { return de_classe(mxDOUBLE_CLASS, 1, 1, true); }), X_MAX},
      {"y_max nul", 3, fixer(1, 0.0), Y_MAX},
      {"y_max NaN et r_min nul", 3, ensemble({fixer(1, nan_), fixer(2, 0.0)}), Y_MAX},
      {"y_max en colonne", 3, remplacer(1, [] { return colonne({1.0, 2.0}); }), Y_MAX},
      {"r_min nul", 3, fixer(2, 0.0), R_MIN},
      {"r_min negatif", 3, fixer(2, -0.5), R_MIN},
      {"r_min NaN", 3, fixer(2, nan_), R_MIN},
      {"r_min uint8", 3, remplacer(2, [] { return octets(1, 1, {1}); }), R_MIN},
      {"r_min egal a 1", 3, fixer(2, 1.0), R_MIN_1},
      {"r_min infini et dx nul", 3, ensemble({fixer(2, inf_), fixer(3, 0.0)}), R_MIN_1},
      {"dx nul", 3, fixer(3, 0.0), DX},
      {"dx NaN", 3, fixer(3, nan_), DX},
      {"dx negatif et type_loi en ligne", 3, ensemble({fixer(3, -0.1), remplacer(4, [] { return ligne({1, 2}); })}), DX},
      {"dx infini", 3, fixer(3, inf_), DX_FINI},
      {"dx infini et type_loi en ligne", 3, ensemble({fixer(3, inf_), remplacer(4, [] { return ligne({1, 2}); })}), DX_FINI},
      {"type_loi en ligne", 3, remplacer(4, [] { return ligne({1, 2}); }), TYPE_LOI},
      {"type_loi entier", 3, remplacer(4, [] { return entiers32(1, 1, {3}); }), TYPE_LOI},
      {"type_loi 0", 3, fixer(4, 0.0), LOI_INCONNUE},
      {"type_loi 5", 3, fixer(4, 5.0), LOI_INCONNUE},
      {"type_loi -0.5 compte 0", 3, fixer(4, -0.5), LOI_INCONNUE},
      {"type_loi -1", 3, fixer(4, -1.0), LOI_INCONNUE},
      {"type_loi 2^32 + 1", 3, fixer(4, 4294967297.0), LOI_INCONNUE},
      {"type_loi 1e300", 3, fixer(4, 1e300), LOI_INCONNUE},
      {"type_loi NaN", 3, fixer(4, nan_), LOI_INCONNUE},
      {"type_loi -infini", 3, fixer(4, -inf_), LOI_INCONNUE},
      {"type_loi 3.9 compte 3", 3, fixer(4, 3.9), nullptr},
      {"type_loi 2.7 compte 2", 3, loi(2.7, {1.0, 0.0, 1.0}), nullptr},
      {"type_loi inconnu et parametres manquants", 3, loi(5, {1.0}), LOI_INCONNUE},
      {"parametres 1x4", 3, loi(3, {0.5, 0, 1, 1}), PARAMETRES},
      {"parametres 1x2", 3, loi(3, {0.5, 1}), PARAMETRES},
      {"parametres 2x3", 3, remplacer(5, [] { return doubles(2, 3, {0.5, 0, 0, 0, 1, 1}); }), PARAMETRES},
      {"parametres 3x3", 3, remplacer(5, [] { return doubles(3, 3, {0.5, 0, 1}); }), PARAMETRES},
      {"parametres entiers", 3, remplacer(5, [] { return entiers32(1, 3, {0, 0, 1}); }), PARAMETRES},
      {"parametres en colonne", 3, remplacer(5, [] { return colonne({0.5, 0.0, 1.0}); }), nullptr},
      {"densite nulle", 3, loi(3, {0.5, 0, 0}), DENSITE},
      {"densite negative et W0 invalide", 3, loi(3, {2.0, 0, -1}), DENSITE},
      {"densite NaN", 3, loi(3, {0.5, 0, nan_}), DENSITE},
      {"sigma2 negatif", 3, loi(1, {0.0, -0.1, 1}), SIGMA2},
      {"sigma2 NaN", 3, loi(1, {0.0, nan_, 1}), SIGMA2},
      {"sigma2 nul", 3, loi(1, {0.1, 0.0, 1}), nullptr},
      {"sigma2 infini", 3, loi(1, {0.0, inf_, 1}), SIGMA2_FINI},
      {"mu NaN", 3, loi(1, {nan_, 0.1, 1}), MU_FINI},
      {"mu infini", 3, loi(1, {inf_, 0.1, 1}), MU_FINI},
      {"mu -infini et sigma2 nul", 3, loi(1, {-inf_, 0.0, 1}), MU_FINI},
      {"mu NaN et motif 0", 3, ensemble({loi(1, {nan_, 0.1, 1}), fixer(6, 0.0)}), MU_FINI},
      {"mu NaN et sigma2 negatif", 3, loi(1, {nan_, -0.1, 1}), SIGMA2},
      {"mu NaN et densite nulle", 3, loi(1, {nan_, 0.1, 0}), DENSITE},
      {"Temp nul", 3, loi(2, {0.0, 0, 1}), TEMP},
      {"Temp negatif", 3, loi(2, {-2.0, 0, 1}), TEMP},
      {"Temp NaN", 3, loi(2, {nan_, 0, 1}), TEMP},
      {"Temp et b NaN ignore", 3, loi(2, {1.0, nan_, 1}), nullptr},
      {"Temp infini", 3, loi(2, {inf_, 0, 1}), TEMP_FINI},
      {"Temp infini et angle 2", 3, ensemble({loi(2, {inf_, 0, 1}), fixer(7, 2.0)}), TEMP_FINI},
      {"W0 infini", 3, loi(3, {inf_, 0, 1}), W0},
      {"W0 et b infini ignore", 3, loi(3, {0.5, inf_, 1}), nullptr},
      {"W0 negatif", 3, loi(3, {-0.1, 0, 1}), W0},
      {"W0 egal a 1", 3, loi(3, {1.0, 0, 1}), W0},
      {"W0 NaN", 3, loi(3, {nan_, 0, 1}), W0},
      {"W0 nul", 3, loi(3, {0.0, 0, 1}), nullptr},
      {"W0 invalide et motif 0", 3, ensemble({loi(3, {1.5, 0, 1}), fixer(6, 0.0)}), W0},
      {"alpha nul", 3, loi(4, {0.0, 0.1, 1}), ALPHA},
      {"alpha au-dela de 2", 3, loi(4, {2.0000001, 0.1, 1}), ALPHA},
      {"alpha NaN", 3, loi(4, {nan_, 0.1, 1}), ALPHA},
      {"alpha infini", 3, loi(4, {inf_, 0.1, 1}), ALPHA},
      {"alpha 2 et C nul", 3, loi(4, {2.0, 0.0, 1}), nullptr},
      {"alpha 1", 3, loi(4, {1.0, 0.1, 1}), nullptr},
      {"C negatif", 3, loi(4, {1.5, -0.1, 1}), C_LOI},
      {"C NaN", 3, loi(4, {1.5, nan_, 1}), C_LOI},
      {"C infini", 3, loi(4, {1.5, inf_, 1}), C_FINI},
      {"alpha invalide et C negatif", 3, loi(4, {3.0, -1.0, 1}), ALPHA},
      {"C infini et densite nulle", 3, loi(4, {1.5, inf_, 0}), DENSITE},
      {"motif en matrice", 3, remplacer(6, [] { return doubles(2, 2, {1, 1, 1, 1}); }), MOTIF},
      {"motif 0", 3, fixer(6, 0.0), MOTIF_INCONNU},
      {"motif 9", 3, fixer(6, 9.0), MOTIF_INCONNU},
      {"motif -1", 3, fixer(6, -1.0), MOTIF_INCONNU},
      {"motif NaN", 3, fixer(6, nan_), MOTIF_INCONNU},
      {"motif 1e10", 3, fixer(6, 1e10), MOTIF_INCONNU},
      {"motif 4.99 compte 4", 3, fixer(6, 4.99), nullptr},
      {"motif inconnu et angle 2", 3, ensemble({fixer(6, 9.0), fixer(7, 2.0)}), MOTIF_INCONNU},
      {"angle en colonne", 3, remplacer(7, [] { return colonne({0, 0}); }), ANGLE},
      {"angle 2", 3, fixer(7, 2.0), ANGLE_01},
      {"angle -1", 3, fixer(7, -1.0), ANGLE_01},
      {"angle NaN", 3, fixer(7, nan_), ANGLE_01},
      {"angle 1e10", 3, fixer(7, 1e10), ANGLE_01},
      {"angle -0.5 compte 0", 3, fixer(7, -0.5), nullptr},
      {"angle 1.9 compte 1", 3, fixer(7, 1.9), nullptr},
      {"angle 2 et motif 5 sans forme", 3, ensemble({fixer(7, 2.0), motif(5)}), ANGLE_01},
      {"motif 5 sans forme", 3, motif(5), NEUF},
      {"motif 6 sans forme", 3, motif(6), NEUF},
      {"motif 7 sans forme", 3, motif(7), NEUF},
      {"motif 8 sans forme", 3, motif(8), NEUF},
      {"motif 5 a deux points", 3, motif(5, [] { return doubles(2, 2, {0, 0.2, 0, 0.2}); }), POINTS},
      {"motif 5 a trois points", 3, motif(5, [] { return doubles(3, 2, {0, 0.3, -0.3, -0.3, 0.3, 0.3}); }), nullptr},
      {"motif 5 a trois colonnes", 3, motif(5, [] { return doubles(4, 3); }), POINTS},
      {"motif 5 en ligne", 3, motif(5, [] { return ligne({0, 0.3, -0.3}); }), POINTS},
      {"motif 6 a trois points", 3, motif(6, [] { return doubles(3, 2, {0, 0.3, -0.3, -0.3, 0.3, 0.3}); }), POINTS},
      {"motif 6 a quatre points", 3, motif(6, carre_points), nullptr},
      {"motif 5 a un point NaN", 3, motif(5, [] { return doubles(3, 2, {0, 0.3, -0.3, -0.3, nan_, 0.3}); }), NON_FINI},
      {"motif 6 a un point infini", 3, motif(6, [] { return doubles(4, 2, {-0.25, inf_, 0.25, -0.25, -0.25, -0.25, 0.25, 0.25}); }), NON_FINI},
      {"motif 6 a trois points dont un NaN", 3, motif(6, [] { return doubles(3, 2, {0, nan_, -0.3, -0.3, 0.3, 0.3}); }), POINTS},
      {"motif 6 a un point NaN et cinq sorties", 5, motif(6, [] { return doubles(4, 2, {nan_, 0.25, 0.25, -0.25, -0.25, -0.25, 0.25, 0.25}); }), NON_FINI},
      {"motif 6 en entiers", 3, motif(6, [] { return entiers32(4, 2); }), POINTS},
      {"motif 7 a deux valeurs", 3, motif(7, [] { return ligne({0.4, 0.1}); }), ELLIPSE},
      {"motif 7 vide", 3, motif(7, [] { return doubles(0, 3); }), ELLIPSE},
      {"motif 7 en octets", 3, motif(7, [] { return octets(1, 3); }), ELLIPSE},
      {"motif 7 a trois valeurs", 3, motif(7, [] { return colonne({0.4, 0.1, 0.5}); }), nullptr},
      {"motif 7 en matrice 2x2", 3, motif(7, [] { return doubles(2, 2, {0.4, 0.1, 0.5, 9}); }), nullptr},
      {"motif 7 demi grand axe NaN", 3, motif(7, [] { return ligne({nan_, 0.1, 0.5}); }), ELLIPSE_FINIE},
      {"motif 7 distance focale infinie", 3, motif(7, [] { return ligne({0.4, inf_, 0.5}); }), ELLIPSE_FINIE},
      {"motif 7 angle NaN", 3, motif(7, [] { return ligne({0.4, 0.1, nan_}); }), ELLIPSE_FINIE},
      {"motif 7 angle NaN et angle 1", 3, ensemble({motif(7, [] { return ligne({0.4, 0.1, nan_}); }), fixer(7, 1.0)}), ELLIPSE_FINIE},
      {"motif 7 quatrieme valeur NaN ignoree", 3, motif(7, [] { return ligne({0.4, 0.1, 0.5, nan_}); }), nullptr},
      {"motif 7 a deux valeurs dont un NaN", 3, motif(7, [] { return ligne({nan_, 0.1}); }), ELLIPSE},
      {"motif 8 a une valeur", 3, motif(8, [] { return scalaire(1.0); }), SHAPER},
      {"motif 8 en matrice", 3, motif(8, [] { return doubles(2, 2, {1, 0, 1, 0}); }), SHAPER},
      {"motif 8 complexe", 3, motif(8, [] { return de_classe(mxDOUBLE_CLASS, 1, 3, true); }), SHAPER},
      {"motif 8 en ligne", 3, motif(8, [] { return ligne({1.0, 0.0}); }), nullptr},
      {"motif 8 en colonne", 3, motif(8, [] { return colonne({0.0, 1.0, 0.0}); }), nullptr},
      {"motif 8 premier point NaN", 3, motif(8, [] { return ligne({nan_, 0.5, 0.0}); }), SHAPER_FINI},
      {"motif 8 dernier point infini", 3, motif(8, [] { return colonne({1.0, 0.5, -inf_}); }), SHAPER_FINI},
      {"motif 8 a un seul point NaN", 3, motif(8, [] { return scalaire(nan_); }), SHAPER},
      {"dx trop petit pour la grille", 3, fixer(3, 1e-10), GRILLE},
      {"x_max infini", 3, fixer(0, inf_), GRILLE},
      {"x_max infini et motif inconnu", 3, ensemble({fixer(0, inf_), fixer(6, 9.0)}), MOTIF_INCONNU},
      {"x_max infini et profil NaN", 3, ensemble({fixer(0, inf_), motif(8, [] { return ligne({1.0, nan_}); })}), SHAPER_FINI},
      {"y_max/dx juste sous la limite mais trop de noeuds", 3,
       ensemble({fixer(1, 2147483646.0), fixer(3, 1.0)}), NOEUDS},
      {"trop de noeuds", 3, ensemble({fixer(0, 1e5), fixer(1, 1e5), fixer(3, 1.0)}), NOEUDS},
      {"trop de candidats", 3, loi(3, {0.5, 0, 1e9}), CANDIDATS},
      {"densite infinie", 3, loi(3, {0.5, 0, inf_}), CANDIDATS},
      {"r_min minuscule", 3, fixer(2, 1e-200), CANDIDATS},
      {"grille avant candidats", 3, ensemble({fixer(3, 1e-10), loi(3, {0.5, 0, 1e9})}), GRILLE},
  };
}

}  // namespace

// Runs every row against one loaded module, so a refusal must also leave it able to serve the next
// call. The expectations inside the loop do not stop it: a failing row is reported by name and the
// remaining rows still run.
TEST(SimulerCascadeValidation, PremierControleEchoueEnOrdre) {
  module m("simuler_cascade");
  const essai::graine_imposee g(1000u);
  for (const cas_validation& c : cas()) {
    // The inputs are rebuilt for each row because the modification changes them in place; a shared
    // list would carry one row's fault into the next.
    std::vector<tableau> e = entrees_de_base();
    c.changer(e);
    // Counted after the modification, so that replaced or appended inputs are part of the
    // baseline. Taken earlier, a row that appends a ninth input would look like a leak of one
    // array.
    const std::size_t avant = tableaux_vivants();
    resultat r = m.appeler(c.nlhs, pointeurs(e));
    EXPECT_FALSE(r.exception_etrangere) << c.nom;
    if (c.message) {
      EXPECT_TRUE(r.erreur) << c.nom;
      EXPECT_EQ(r.message, c.message) << c.nom;
      // Complements the balance at the end of the loop: an array created and then freed leaves the
      // number of live arrays unchanged, but shows up in this count.
      EXPECT_EQ(r.tableaux_liberes, 0u) << c.nom << ": nothing is created before a refusal";
    } else {
      EXPECT_FALSE(r.erreur) << c.nom << ": " << r.message;
    }
    // The result still holds the arrays returned by an accepted call, three or five of them. They
    // have to be released before the count is compared with the baseline.
    r.sorties.clear();
    EXPECT_EQ(tableaux_vivants(), avant) << c.nom;
  }
}

// Checks that the convergence warning appears when K falls strictly below -1, and that it is only
// a warning: the call still succeeds. Each law has one case on either side of the limit, and law 3
// has one exactly on it.
TEST(SimulerCascadeValidation, AvertissementDeConvergence) {
  module m("simuler_cascade");
  const essai::graine_imposee g(1001u);
  // The comments give K for each case. For law 2 with 4.0 it is -(25/9 - 1) = -1.78, so a warning
  // is due; with 1.0 it is -1/3, so none is. The density multiplies K: under law 3, going from 1.0
  // to 1.5 moves it from -1 to -1.5. The value -1 is exact in floating point, so that case tells
  // "below" from "below or equal".
  struct cas_k {
    double type;
    std::vector<double> parametres;
    bool averti;
  } cas_k[] = {
      {2, {4.0, 0, 1.0}, true},      // K = -(25/9 - 1)
      {2, {1.0, 0, 1.0}, false},     // K = -(4/3 - 1)
      {1, {0.0, 0.5, 1.0}, true},    // K = -(e - 1)
      {1, {0.0, 0.1, 1.0}, false},   // K = -(e^0.2 - 1)
      {3, {0.0, 0, 1.0}, false},     // K = -1 exactly: not below
      {3, {0.0, 0, 1.5}, true},      // K = -1.5
      {4, {2.0, 0.25, 1.0}, false},  // K = -(e^0.5 - 1)
      {4, {1.0, 0.6, 1.0}, true},    // K = -(4^0.6 - 1)
  };
  // The array has the same name as its struct and hides it from here on, hence auto for the
  // element type.
  for (const auto& c : cas_k) {
    std::vector<tableau> e = entrees_de_base();
    loi(c.type, c.parametres)(e);
    resultat r = m.appeler(3, pointeurs(e));
    EXPECT_FALSE(r.erreur) << r.message;
    // This assertion is fatal because the next lines read the first warning, which does not exist
    // if the list is empty. It also requires exactly one warning, so a repeated one fails.
    ASSERT_EQ(r.avertissements.size(), c.averti ? 1u : 0u) << c.type << " " << c.parametres[0];
    if (c.averti) {
      EXPECT_EQ(r.avertissements[0], "La convergence n'est pas guarantie !");
    }
  }
  // The warning comes at its step: a later refusal still reports it first.
  std::vector<tableau> e = entrees_de_base();
  // The law is valid but has K = -1.78, and motif 0 is unknown. Both the warning and the refusal
  // must be present, which places the warning before the motif check.
  ensemble({loi(2, {4.0, 0, 1.0}), fixer(6, 0.0)})(e);
  resultat r = m.appeler(3, pointeurs(e));
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message, MOTIF_INCONNU);
  EXPECT_EQ(r.avertissements.size(), 1u);
}
