// Check of a zone list against its own counts and lengths and against the values that a
// simulation, a zoom or a composition can write. Never reads past the given length.
#include <cmath>

#include "spline/contour.h"
#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

using namespace format_liste;

namespace {

// The prefix is a macro because only adjacent string literals are joined at compile time; a
// constexpr pointer could not be placed before each message this way.
#define LISTE_INVALIDE "La liste des zones est invalide : "
constexpr const char* message_liste_vide = LISTE_INVALIDE "elle ne contient pas d'en-tete !";
constexpr const char* message_n_shapers = LISTE_INVALIDE "le nombre de shapers est negatif !";
constexpr const char* message_zones_manquantes =
    LISTE_INVALIDE "l'en-tete annonce plus de zones que la liste n'en contient !";
constexpr const char* message_longueur_points =
    LISTE_INVALIDE "une longueur de bloc ne couvre pas les points du contour !";
constexpr const char* message_bloc_hors_liste =
    LISTE_INVALIDE "un bloc de zone depasse la fin de la liste !";
constexpr const char* message_longueur_donnees =
    LISTE_INVALIDE "une longueur de bloc ne correspond pas aux donnees de forme !";
constexpr const char* message_remplissage =
    LISTE_INVALIDE "les blocs de zones ne remplissent pas exactement la liste !";
constexpr const char* message_comptes =
    LISTE_INVALIDE "les nombres de formes, d'ellipses ou de profils ne correspondent pas aux motifs !";
constexpr const char* message_motif = LISTE_INVALIDE "un motif est hors de 1 a 8 !";
constexpr const char* message_angle = LISTE_INVALIDE "un angle n'est pas egal a 0 ou 1 !";
constexpr const char* message_code =
    LISTE_INVALIDE "un code de noyau ne correspond pas au motif et a l'angle !";
constexpr const char* message_donnees_inutiles =
    LISTE_INVALIDE "une zone de motif 1 a 4 porte des donnees de forme !";
constexpr const char* message_contour_impair =
    LISTE_INVALIDE "les donnees d'un contour de motif 5 ou 6 sont en nombre impair !";
constexpr const char* message_polygone =
    LISTE_INVALIDE "un contour de motif 5 a moins de 3 points !";
constexpr const char* message_spline = LISTE_INVALIDE "un contour de motif 6 a moins de 4 points !";
constexpr const char* message_ellipse =
    LISTE_INVALIDE "une ellipse n'a pas exactement 3 valeurs !";
constexpr const char* message_profil = LISTE_INVALIDE "un profil de shaper a moins de 2 valeurs !";
constexpr const char* message_loi = LISTE_INVALIDE "une loi est hors de 1 a 4 !";
constexpr const char* message_parametres_loi =
    LISTE_INVALIDE "des parametres de loi sont refuses par la simulation !";
constexpr const char* message_parent =
    LISTE_INVALIDE "un parent n'est ni -1 ni une zone precedente !";
constexpr const char* message_contour_zone =
    LISTE_INVALIDE "un contour de zone a moins de 3 points !";
// Shared by two checks: the outline of a pulse of motif 5 or 6, and the outline of the zone
// itself.
constexpr const char* message_contour_non_fini_liste =
    LISTE_INVALIDE "un contour contient des points non finis (NaN ou Inf) !";
#undef LISTE_INVALIDE

// Shape data count h allowed for a motif, and a pulse outline's points all finite;
// nullptr when sound.
const char* verifier_donnees_forme(motif_impulsion motif, const double* donnees, int64_t h) {
  switch (classe_de(motif)) {
    case classe_forme::contour:
      // Parity is tested before h is halved, since 7 values would otherwise pass as 3 points. With
      // h = 6 there are 3 points, enough for motif 5 but one short for motif 6.
      if (h % 2 != 0) return message_contour_impair;
      if (h / 2 < points_minimum_contour(motif))
        return est_polygone(motif) ? message_polygone : message_spline;
      return contour_fini(donnees, static_cast<std::size_t>(h / 2)) ? nullptr
                                                                     : message_contour_non_fini_liste;
    case classe_forme::ellipse:
      return h != valeurs_ellipse ? message_ellipse : nullptr;
    case classe_forme::profil:
      return h < valeurs_minimum_profil ? message_profil : nullptr;
    case classe_forme::aucune:
      break;
  }
  return h != 0 ? message_donnees_inutiles : nullptr;
}

// The law type and parameters, as the simulation accepts them.
const char* verifier_loi(const double* mots_loi) {
  // The code is tested while still a double, so the conversion to int32_t below is reached only
  // for a known law; converting NaN or a value outside the integer's range is undefined.
  if (!loi_connue(mots_loi[0])) return message_loi;
  const loi l{static_cast<type_de_loi>(static_cast<int32_t>(mots_loi[0])), mots_loi[1], mots_loi[2],
              mots_loi[3]};
  return refus_parametres_loi(l) != nullptr ? message_parametres_loi : nullptr;
}

}  // namespace

// Stops at the first failure and returns its message, a static string that the caller must not
// free. The tests are ordered so that each one makes the reads after it valid, so moving one can
// let a later read leave the list.
const char* verifier_liste_zones(const double* liste, std::size_t longueur) {
  if (liste == nullptr || longueur == 0) return message_liste_vide;
  const int32_t n_zones = lire<uint8_t>(liste, octet_n_zones);
  if (lire<int32_t>(liste, octet_n_shapers) < 0) return message_n_shapers;

  // Signed 64-bit, so that a negative length read from a block compares as negative instead of
  // turning into a huge unsigned value.
  const int64_t taille = static_cast<int64_t>(longueur);
  compteurs_formes compteurs;
  int64_t debut = 1;  // first double of the current block
  for (int32_t i = 0; i < n_zones; ++i) {
    // The block's first double must exist before its length and point count are read from it.
    if (debut >= taille) return message_zones_manquantes;
    const double* bloc = liste + debut;
    const int64_t longueur_bloc = lire<int32_t>(bloc, octet_longueur);
    const int64_t n = lire<uint16_t>(bloc, octet_n_points);
    if (longueur_bloc < doubles_fixes_bloc + 2 * n) return message_longueur_points;
    // Compared with what is left: with taille = 20 and debut = 12, a block of 8 doubles fits and
    // one of 9 is refused.
    if (longueur_bloc > taille - debut) return message_bloc_hors_liste;

    // With n = 4 and h = 6, the points fill doubles 1 to 8 of the block, the motif word is double
    // 9, the shape data are 10 to 15 and the law starts at 16.
    const double* mot_motif = bloc + 1 + 2 * n;
    const int32_t motif = lire<uint8_t>(mot_motif, octet_motif);
    const int32_t angle = lire<uint8_t>(mot_motif, octet_angle);
    const int32_t code = lire<uint16_t>(mot_motif, octet_code);
    const int64_t h = lire<int32_t>(mot_motif, octet_n_donnees);
    // The exact equality ties h to a block already known to fit, so the shape data and the law
    // behind them can be read.
    if (h < 0 || longueur_bloc != doubles_fixes_bloc + 2 * n + h) return message_longueur_donnees;

    if (!motif_connu(motif)) return message_motif;
    const motif_impulsion motif_zone = static_cast<motif_impulsion>(motif);
    if (angle > 1) return message_angle;
    if (code != static_cast<int32_t>(code_noyau_de(motif_zone, angle))) return message_code;
    if (const char* message = verifier_donnees_forme(motif_zone, mot_motif + 1, h)) return message;
    // Counts the record under its class, for the comparison with the header after the loop.
    prendre_indice_forme(compteurs, motif_zone);
    if (const char* message = verifier_loi(mot_motif + 1 + h)) return message;

    const int32_t parent = lire<int8_t>(bloc, octet_parent);
    // Zone 0 can only have -1, while zone 2 may name -1, 0 or 1. Parents thus always point
    // backwards and cannot form a cycle.
    if (!(parent == -1 || (parent >= 0 && parent < i))) return message_parent;
    // Zone 0 has no outline, or the cutting outline of a composition (3 points at least).
    if (n < 3 && (i > 0 || n > 0)) return message_contour_zone;
    if (!contour_fini(bloc + 1, static_cast<std::size_t>(n))) return message_contour_non_fini_liste;

    debut += longueur_bloc;
  }
  // No block passes the end, so a difference here means leftover doubles; a list of no zones must
  // be exactly one double long.
  if (debut != taille) return message_remplissage;
  if (compteurs.contours != lire<uint8_t>(liste, octet_n_formes) ||
      compteurs.ellipses != lire<uint8_t>(liste, octet_n_ellipses) ||
      compteurs.profils != lire<uint8_t>(liste, octet_n_profils))
    return message_comptes;
  return nullptr;
}

}  // namespace cascade
