// Check of draw records against the sound zone list they come with.
#include <cmath>
#include <vector>

#include "zones/format_liste.h"
#include "zones/zones.h"

namespace cascade {

using namespace format_liste;

namespace {

// verifier_tirages first condenses the list into one genre_zone per zone, then compares each draw
// with the entry its indice_zone names. The first failure ends the check with its message. The
// list must have passed verifier_liste_zones beforehand, since its blocks are walked here without
// bounds tests.
#define TIRAGES_INVALIDES "La matrice des tirages est invalide : "
constexpr const char* message_n_shapers =
    TIRAGES_INVALIDES "la liste des zones annonce plus de shapers que de tirages !";
constexpr const char* message_zone = TIRAGES_INVALIDES "un tirage nomme une zone inexistante !";
constexpr const char* message_genre =
    TIRAGES_INVALIDES "le motif, l'angle ou le code d'un tirage differe de ceux de sa zone !";
constexpr const char* message_forme =
    TIRAGES_INVALIDES "l'indice de forme d'un tirage differe de celui de sa zone !";
constexpr const char* message_valeurs =
    TIRAGES_INVALIDES "un centre ou une taille n'est pas fini, ou une taille n'est pas positive !";
constexpr const char* message_ordre =
    TIRAGES_INVALIDES "les tirages de shapers ne sont pas exactement les premiers !";
#undef TIRAGES_INVALIDES

// What a draw must share with its zone.
struct genre_zone {
  // The first three are stored in the block; indice_forme is not, and is recounted from the order
  // of the zones.
  int32_t motif, angle, code_noyau, indice_forme;
};

std::vector<genre_zone> genres_des_zones(const double* liste) {
  const int32_t n_zones = lire<uint8_t>(liste, octet_n_zones);
  std::vector<genre_zone> genres(static_cast<std::size_t>(n_zones));
  compteurs_formes compteurs;
  const double* bloc = liste + 1;
  for (genre_zone& g : genres) {
    const int32_t n = lire<uint16_t>(bloc, octet_n_points);
    const double* mot_motif = bloc + 1 + 2 * n;
    g.motif = lire<uint8_t>(mot_motif, octet_motif);
    g.angle = lire<uint8_t>(mot_motif, octet_angle);
    g.code_noyau = lire<uint16_t>(mot_motif, octet_code);
    g.indice_forme = prendre_indice_forme(compteurs, static_cast<motif_impulsion>(g.motif));
    bloc += lire<int32_t>(bloc, octet_longueur);
  }
  return genres;
}

}  // namespace

const char* verifier_tirages(const tirage* tirages, std::size_t n, const double* liste) {
  const int32_t n_shapers = lire<int32_t>(liste, octet_n_shapers);
  // A sound list has no negative n_shapers, so the cast keeps its value; with no draws it must be
  // 0.
  if (static_cast<std::size_t>(n_shapers) > n) return message_n_shapers;

  const std::vector<genre_zone> genres = genres_des_zones(liste);
  for (std::size_t i = 0; i < n; ++i) {
    const tirage& t = tirages[i];
    // The index is checked before it is used on genres; a list without zones therefore refuses any
    // draw.
    if (t.indice_zone < 0 || static_cast<std::size_t>(t.indice_zone) >= genres.size())
      return message_zone;
    const genre_zone& g = genres[static_cast<std::size_t>(t.indice_zone)];
    if (t.motif != g.motif || t.angle != g.angle || t.code_noyau != g.code_noyau)
      return message_genre;
    // The index is compared only for motifs that have a shape record; for the others its value is
    // ignored.
    if (classe_de(motif_de(t)) != classe_forme::aucune && t.indice_forme != g.indice_forme)
      return message_forme;
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.r) || !(t.r > 0.0))
      return message_valeurs;
    // Both sides must agree: with n_shapers = 2, draws 0 and 1 must be shapers and no later draw
    // may be one.
    if ((est_shaper(t.motif) != 0) != (i < static_cast<std::size_t>(n_shapers)))
      return message_ordre;
  }
  return nullptr;
}

}  // namespace cascade
