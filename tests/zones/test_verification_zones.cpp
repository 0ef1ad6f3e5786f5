// Checks of zone lists, draw matrices and format limits: every malformed list is refused
// with its message without reading past its end, and every list the plug-ins can write
// is accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "zones/listes_essai.h"
#include "modes_essai.h"

using namespace cascade;
using namespace essai_zones;

namespace {

const double pas_un_nombre = std::numeric_limits<double>::quiet_NaN();
const double infini = std::numeric_limits<double>::infinity();

// Four points with the first repeated at the end. The 3-point outline below doesn't repeat its
// first point and is accepted all the same: the checks ask for at least 3 points.
const std::vector<double> contour_4 = {0.2, 0.8, 0.5, 0.2};
const std::vector<double> contour_4y = {0.2, 0.2, 0.7, 0.2};
const std::vector<double> contour_3 = {0.3, 0.4, 0.35};
const std::vector<double> contour_3y = {0.3, 0.3, 0.4};
const std::vector<double> spline_5 = {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
const std::vector<double> triangle = {0.0, 0.3, -0.3, -0.3, 0.2, 0.25};

// Zones 0 shaper (motif 3), 1 turning spline, 2 ellipse in 1, 3 profile of s samples,
// 4 polygon in 3, 5 turning square; 2 shaper draws.
constructeur_liste constructeur_sain(std::size_t s = 3) {
  // The block lengths are 6, 24, 17, 12 + s, 18 and 12 doubles, and the header counts 6 zones, 2
  // outlines, 1 ellipse and 1 profile. The corruptions below are written against these numbers, so
  // a change to a zone here can make a case meet another check than the one it names.
  constructeur_liste c;
  c.zone(3, 0, -1)
      .zone(6, 1, -1, contour_4, contour_4y, spline_5,
            loi{type_de_loi::puissance_uniforme, 1.5, 0.0, 3.0})
      .zone(7, 0, 1, contour_4, contour_4y, {0.5, 0.2, 0.7},
            loi{type_de_loi::constante, 0.25, 0.0, 1.0})
      .zone(8, 0, -1, contour_3, contour_3y, std::vector<double>(s, 0.5))
      .zone(5, 0, 3, contour_3, contour_3y, triangle)
      .zone(1, 1, -1, contour_3, contour_3y);
  return c;
}
std::vector<double> liste_saine(std::size_t s = 3) { return constructeur_sain(s).emballer(2); }

// A macro and not a string constant, so that the compiler joins it to the literal that follows.
// The expected texts are compared in full, spaces and punctuation included.
#define INVALIDE "La liste des zones est invalide : "
const std::string m_vide = INVALIDE "elle ne contient pas d'en-tete !";
const std::string m_n_shapers = INVALIDE "le nombre de shapers est negatif !";
const std::string m_manquantes = INVALIDE "l'en-tete annonce plus de zones que la liste n'en contient !";
const std::string m_longueur_points = INVALIDE "une longueur de bloc ne couvre pas les points du contour !";
const std::string m_hors_liste = INVALIDE "un bloc de zone depasse la fin de la liste !";
const std::string m_longueur_donnees = INVALIDE "une longueur de bloc ne correspond pas aux donnees de forme !";
const std::string m_remplissage = INVALIDE "les blocs de zones ne remplissent pas exactement la liste !";
const std::string m_comptes =
    INVALIDE "les nombres de formes, d'ellipses ou de profils ne correspondent pas aux motifs !";
const std::string m_motif = INVALIDE "un motif est hors de 1 a 8 !";
const std::string m_angle = INVALIDE "un angle n'est pas egal a 0 ou 1 !";
const std::string m_code = INVALIDE "un code de noyau ne correspond pas au motif et a l'angle !";
const std::string m_inutiles = INVALIDE "une zone de motif 1 a 4 porte des donnees de forme !";
const std::string m_impair = INVALIDE "les donnees d'un contour de motif 5 ou 6 sont en nombre impair !";
const std::string m_polygone = INVALIDE "un contour de motif 5 a moins de 3 points !";
const std::string m_spline = INVALIDE "un contour de motif 6 a moins de 4 points !";
const std::string m_ellipse = INVALIDE "une ellipse n'a pas exactement 3 valeurs !";
const std::string m_profil = INVALIDE "un profil de shaper a moins de 2 valeurs !";
const std::string m_loi = INVALIDE "une loi est hors de 1 a 4 !";
const std::string m_parametres = INVALIDE "des parametres de loi sont refuses par la simulation !";
const std::string m_parent = INVALIDE "un parent n'est ni -1 ni une zone precedente !";
const std::string m_contour_zone = INVALIDE "un contour de zone a moins de 3 points !";
const std::string m_non_fini = INVALIDE "un contour contient des points non finis (NaN ou Inf) !";
#undef INVALIDE

// The verdict on exactly these doubles, placed right before an unreadable page.
std::string verdict(const std::vector<double>& liste) {
  // The buffer ends where the unreadable page begins, so a check that reads past the given length
  // crashes the test even if it would have returned the right message.
  const tampon_garde tampon(liste, liste.size());
  const char* message = verifier_liste_zones(tampon.donnees(), liste.size());
  // A null message means that the list is accepted; it becomes an empty string so that both
  // outcomes compare as strings.
  return message ? message : "";
}

void mettre_octet(std::vector<double>& l, std::size_t octet, uint8_t v) { ecrire_octets<uint8_t>(l, octet, v); }
void mettre_longueur(std::vector<double>& l, int bloc, int32_t v) {
  ecrire_octets<int32_t>(l, octet_bloc(l, bloc), v);
}
// Double k of zone bloc's outline (first coordinates, then second ones).
void mettre_point_zone(std::vector<double>& l, int bloc, std::size_t k, double v) {
  // Skips the block's first double. For a zone of n points, k from 0 to n - 1 is a first
  // coordinate and k from n to 2n - 1 a second one: k = 5 in zone 5 is the last second coordinate
  // of its 3 points.
  ecrire_octets<double>(l, octet_bloc(l, bloc) + 8 * (1 + k), v);
}
// Double k of zone bloc's pulse outline (its shape data).
void mettre_point_impulsion(std::vector<double>& l, int bloc, std::size_t k, double v) {
  // Same layout behind the motif double: k = 9 in zone 1 is the last second coordinate of its
  // 5-point spline.
  ecrire_octets<double>(l, octet_motif(l, bloc) + 8 * (1 + k), v);
}
void mettre_loi(std::vector<double>& l, int bloc, int mot, double v) {
  // Word 0 is the law's type, 1 and 2 its parameters and 3 its density.
  ecrire_octets<double>(l, octet_loi(l, bloc) + 8 * mot, v);
}
// Gives zone 3 (the profile) another motif and its kernel code, header counts adjusted.
void changer_profil_en(std::vector<double>& l, uint8_t motif) {
  // The samples of the profile stay in place and are reread as the data of the new motif, so the s
  // given to liste_saine decides how many values that motif receives.
  const std::size_t m = octet_motif(l, 3);
  mettre_octet(l, m, motif);
  ecrire_octets<uint16_t>(l, m + 2, motif);
  // The counts follow the new motif: no profile left, a third outline for motifs 5 and 6, a second
  // ellipse for motif 7. Without this and the new kernel code, the list would have several defects
  // and the message might name another one.
  mettre_octet(l, 3, 0);
  if (motif == 5 || motif == 6) mettre_octet(l, 1, 3);
  if (motif == 7) mettre_octet(l, 2, 2);
}

struct cas_invalide {
  const char* nom;
  // Builds the list when called, so each case starts from a fresh sound list and no corruption
  // reaches the next case.
  std::function<std::vector<double>()> liste;
  std::string message;
};

std::vector<double> corrompue(const std::function<void(std::vector<double>&)>& f, std::size_t s = 3) {
  // f must keep to one defect: the expected message is that of a single check, and a second defect
  // could be reported first.
  std::vector<double> l = liste_saine(s);
  f(l);
  return l;
}

}  // namespace

TEST(VerificationListe, ListesQueLesPluginsEcriventSontAcceptees) {
  EXPECT_EQ(verdict(liste_saine()), "");
  // Zero zones: a zoom that kept no pulse.
  EXPECT_EQ(verdict(constructeur_liste().emballer(0)), "");
  constructeur_liste simple;
  simple.zone(2, 0, -1, {}, {}, {}, loi{type_de_loi::log_normale, -3.0, 0.0, 0.5});
  EXPECT_EQ(verdict(simple.emballer()), "");
  // The simulation checks only sigma2 for law 1: any mu, NaN included, reaches its list.
  for (double mu : {pas_un_nombre, infini, -infini}) {
    // The variance of 0 used here is accepted too; the refused values tested below are a negative
    // one and NaN.
    constructeur_liste libre;
    libre.zone(2, 0, -1, {}, {}, {}, loi{type_de_loi::log_normale, mu, 0.0, 0.5});
    EXPECT_EQ(verdict(libre.emballer()), "") << mu;
  }
  // Cut mode: zone 0 carries the outline, its top-level zones have parent 0.
  constructeur_liste coupee;
  // Three rules meet here: zone 0 may have an outline, its own parent is still -1, and a later
  // zone may name zone 0 as parent. The constant law also takes its lowest accepted value, 0.
  coupee.zone(4, 1, -1, contour_3, contour_3y, {}, loi{type_de_loi::constante, 0.0, 0.0, 1.0})
      .zone(1, 0, 0, contour_3, contour_3y, {}, loi_standard(), 1)
      .zone(2, 0, 1, contour_3, contour_3y);
  // No zone here is a shaper, yet a count of 5 is accepted: on the list alone the count must just
  // not be negative. Its agreement with the draws is checked by verifier_tirages.
  EXPECT_EQ(verdict(coupee.emballer(5)), "");
}

// Some defects break two rules, and the expected message then fixes the order of the checks. With
// zero zones announced, the blocks don't fill the list and the header's shape counts match no zone
// either; the filling must be reported. A negative length must likewise be refused as too short
// for the outline before it is used to advance.
TEST(VerificationListe, ChaqueDefautARefuseAvecSonMessage) {
  // Many values sit just past a limit. Zone 1 needs 1 + 8 + 1 + 4 = 14 doubles before its data, so
  // 13 fails; the last block is 12 long, so 13 leaves the list. Zone 0 has no data and length 6,
  // so 7 disagrees. The code 262 has 6 as its low byte, which a comparison on one byte would
  // accept, and the parent byte 0xFE reads as -2. Profiles of 6, 4 and 9 samples become a 3-point
  // spline, a 2-point polygon and an odd outline.
  const std::vector<cas_invalide> cas = {
      {"sans en-tete", [] { return std::vector<double>{}; }, m_vide},
      {"n_shapers negatif", [] { return corrompue([](auto& l) { ecrire_octets<int32_t>(l, 4, -1); }); }, m_n_shapers},
      {"une zone de trop", [] { return corrompue([](auto& l) { mettre_octet(l, 0, 7); }); }, m_manquantes},
      {"une zone de moins", [] { return corrompue([](auto& l) { mettre_octet(l, 0, 5); }); }, m_remplissage},
      {"zero zone annoncee", [] { return corrompue([](auto& l) { mettre_octet(l, 0, 0); }); }, m_remplissage},
      {"un double de trop", [] { return corrompue([](auto& l) { l.push_back(0.0); }); }, m_remplissage},
      {"n_formes faux", [] { return corrompue([](auto& l) { mettre_octet(l, 1, 3); }); }, m_comptes},
      {"n_ellipses faux", [] { return corrompue([](auto& l) { mettre_octet(l, 2, 0); }); }, m_comptes},
      {"n_profils faux", [] { return corrompue([](auto& l) { mettre_octet(l, 3, 2); }); }, m_comptes},
      {"longueur sous les points", [] { return corrompue([](auto& l) { mettre_longueur(l, 1, 13); }); }, m_longueur_points},
      {"longueur negative", [] { return corrompue([](auto& l) { mettre_longueur(l, 2, -8); }); }, m_longueur_points},
      {"longueur enorme", [] { return corrompue([](auto& l) { mettre_longueur(l, 1, 1 << 30); }); }, m_hors_liste},
      {"dernier bloc trop long", [] { return corrompue([](auto& l) { mettre_longueur(l, 5, 13); }); }, m_hors_liste},
      {"longueur sans ses donnees", [] { return corrompue([](auto& l) { mettre_longueur(l, 0, 7); }); }, m_longueur_donnees},
      {"n_donnees negatif", [] { return corrompue([](auto& l) { ecrire_octets<int32_t>(l, octet_motif(l, 0) + 4, -1); }); }, m_longueur_donnees},
      {"n_donnees hors du bloc", [] { return corrompue([](auto& l) { ecrire_octets<int32_t>(l, octet_motif(l, 1) + 4, 12); }); }, m_longueur_donnees},
      {"motif 0", [] { return corrompue([](auto& l) { mettre_octet(l, octet_motif(l, 5), 0); }); }, m_motif},
      {"motif 9", [] { return corrompue([](auto& l) { mettre_octet(l, octet_motif(l, 5), 9); }); }, m_motif},
      {"angle 2", [] { return corrompue([](auto& l) { mettre_octet(l, octet_motif(l, 5) + 1, 2); }); }, m_angle},
      {"carre tournant de code 0", [] { return corrompue([](auto& l) { ecrire_octets<uint16_t>(l, octet_motif(l, 5) + 2, 0); }); }, m_code},
      {"spline de code 5", [] { return corrompue([](auto& l) { ecrire_octets<uint16_t>(l, octet_motif(l, 1) + 2, 5); }); }, m_code},
      {"code 256 + 6", [] { return corrompue([](auto& l) { ecrire_octets<uint16_t>(l, octet_motif(l, 1) + 2, 262); }); }, m_code},
      {"motif 2 avec donnees", [] { return corrompue([](auto& l) { changer_profil_en(l, 2); }, 2); }, m_inutiles},
      {"contour impair", [] { return corrompue([](auto& l) { changer_profil_en(l, 6); }, 9); }, m_impair},
      {"spline de 3 points", [] { return corrompue([](auto& l) { changer_profil_en(l, 6); }, 6); }, m_spline},
      {"polygone de 2 points", [] { return corrompue([](auto& l) { changer_profil_en(l, 5); }, 4); }, m_polygone},
      {"ellipse de 4 valeurs", [] { return corrompue([](auto& l) { changer_profil_en(l, 7); }, 4); }, m_ellipse},
      {"profil d'une valeur", [] { return liste_saine(1); }, m_profil},
      {"profil vide", [] { return liste_saine(0); }, m_profil},
      {"loi 0", [] { return corrompue([](auto& l) { mettre_loi(l, 0, 0, 0.0); }); }, m_loi},
      {"loi 5", [] { return corrompue([](auto& l) { mettre_loi(l, 3, 0, 5.0); }); }, m_loi},
      {"loi 2.5", [] { return corrompue([](auto& l) { mettre_loi(l, 1, 0, 2.5); }); }, m_loi},
      {"loi NaN", [] { return corrompue([](auto& l) { mettre_loi(l, 1, 0, pas_un_nombre); }); }, m_loi},
      {"densite nulle", [] { return corrompue([](auto& l) { mettre_loi(l, 0, 3, 0.0); }); }, m_parametres},
      {"densite NaN", [] { return corrompue([](auto& l) { mettre_loi(l, 2, 3, pas_un_nombre); }); }, m_parametres},
      {"sigma2 negatif", [] { return corrompue([](auto& l) { mettre_loi(l, 0, 2, -0.1); }); }, m_parametres},
      {"sigma2 NaN", [] { return corrompue([](auto& l) { mettre_loi(l, 0, 2, pas_un_nombre); }); }, m_parametres},
      {"Temp nulle", [] { return corrompue([](auto& l) { mettre_loi(l, 1, 1, 0.0); }); }, m_parametres},
      {"Temp NaN", [] { return corrompue([](auto& l) { mettre_loi(l, 1, 1, pas_un_nombre); }); }, m_parametres},
      {"W0 egal a 1", [] { return corrompue([](auto& l) { mettre_loi(l, 2, 1, 1.0); }); }, m_parametres},
      {"W0 negatif", [] { return corrompue([](auto& l) { mettre_loi(l, 2, 1, -0.1); }); }, m_parametres},
      {"W0 NaN", [] { return corrompue([](auto& l) { mettre_loi(l, 2, 1, pas_un_nombre); }); }, m_parametres},
      {"zone 0 de parent 0", [] { return corrompue([](auto& l) { mettre_octet(l, 14, 0); }); }, m_parent},
      {"parent de soi-meme", [] { return corrompue([](auto& l) { mettre_octet(l, octet_bloc(l, 1) + 6, 1); }); }, m_parent},
      {"parent posterieur", [] { return corrompue([](auto& l) { mettre_octet(l, octet_bloc(l, 2) + 6, 4); }); }, m_parent},
      {"parent -2", [] { return corrompue([](auto& l) { mettre_octet(l, octet_bloc(l, 3) + 6, 0xFE); }); }, m_parent},
      {"zone 1 a un point NaN", [] { return corrompue([](auto& l) { mettre_point_zone(l, 1, 0, pas_un_nombre); }); }, m_non_fini},
      {"zone 5 a une ordonnee infinie", [] { return corrompue([](auto& l) { mettre_point_zone(l, 5, 5, infini); }); }, m_non_fini},
      {"spline d'impulsion a un point NaN", [] { return corrompue([](auto& l) { mettre_point_impulsion(l, 1, 9, pas_un_nombre); }); }, m_non_fini},
      {"polygone d'impulsion a un point -infini", [] { return corrompue([](auto& l) { mettre_point_impulsion(l, 4, 0, -infini); }); }, m_non_fini},
      {"zone 0 decoupee a un point NaN",
       [] {
         constructeur_liste c;
         // The outline of zone 0 is optional, but once present its points must be finite like
         // those of the other zones.
         c.zone(2, 0, -1, {0.1, 0.2, pas_un_nombre, 0.1}, {0.1, 0.1, 0.3, 0.1});
         return c.emballer();
       },
       m_non_fini},
      {"contour de zone de 2 points",
       [] {
         constructeur_liste c;
         // Zone 0 is sound without an outline, so the refusal comes from zone 1 and its 2 points.
         c.zone(2, 0, -1).zone(2, 0, -1, {0.1, 0.2}, {0.1, 0.2});
         return c.emballer();
       },
       m_contour_zone},
      {"zone sans contour",
       [] {
         constructeur_liste c;
         // The same block twice: no outline is accepted for zone 0 and refused for zone 1.
         c.zone(2, 0, -1).zone(2, 0, -1);
         return c.emballer();
       },
       m_contour_zone},
      {"zone 0 de 2 points",
       [] {
         constructeur_liste c;
         // Zone 0 has either no outline or one of at least 3 points; 2 points are refused here
         // too.
         c.zone(2, 0, -1, {0.1, 0.2}, {0.1, 0.2});
         return c.emballer();
       },
       m_contour_zone},
  };
  // The name is printed on failure, since the loop runs the whole table in one test.
  for (const cas_invalide& c : cas) EXPECT_EQ(verdict(c.liste()), c.message) << c.nom;
}

TEST(VerificationListe, ToutDebutTronqueEstRefuseSansLireAuDela) {
  const std::vector<double> saine = liste_saine();
  // Goes from the empty list up to one double short of the full one, so the cut falls in turn
  // inside headers, outlines, shape data and laws.
  for (std::size_t n = 0; n < saine.size(); ++n) {
    // Copies just the first n doubles against the guard page. Passing a shorter length on the full
    // buffer would let a read past n go unnoticed.
    const tampon_garde tampon(saine, n);
    // The text isn't compared, because the check that fails depends on where the cut falls; what
    // counts is that there is a refusal.
    EXPECT_NE(verifier_liste_zones(tampon.donnees(), n), nullptr) << n;
  }
}

namespace {

// Same joining of literals as for the list messages, with the prefix of the draw matrix.
#define TIRAGES "La matrice des tirages est invalide : "
const std::string t_n_shapers = TIRAGES "la liste des zones annonce plus de shapers que de tirages !";
const std::string t_zone = TIRAGES "un tirage nomme une zone inexistante !";
const std::string t_genre = TIRAGES "le motif, l'angle ou le code d'un tirage differe de ceux de sa zone !";
const std::string t_forme = TIRAGES "l'indice de forme d'un tirage differe de celui de sa zone !";
const std::string t_valeurs = TIRAGES "un centre ou une taille n'est pas fini, ou une taille n'est pas positive !";
const std::string t_ordre = TIRAGES "les tirages de shapers ne sont pas exactement les premiers !";
#undef TIRAGES

// One draw per zone of the sound list, shapers (zones 0 and 3) first.
std::vector<tirage> tirages_sains() {
  constructeur_liste c = constructeur_sain();
  std::vector<tirage> t;
  // Gives the draws at positions 0 to 5 the zones 0, 3, 1, 2, 4 and 5. The corruptions below index
  // positions, not zones: t[2] is the draw of zone 1, the spline, and t[3] that of the ellipse.
  for (int16_t i : {0, 3, 1, 2, 4, 5}) {
    const zone& z = c.tables.zones[i];
    tirage d{};
    d.x = 0.5;
    d.y = 0.25;
    d.r = 0.125;
    d.W = 1.5;
    d.motif = static_cast<uint8_t>(z.motif);
    d.angle = static_cast<uint8_t>(z.angle);
    d.code_noyau = static_cast<int16_t>(z.code_noyau);
    d.indice_zone = i;
    d.indice_forme = static_cast<int16_t>(z.indice_forme);
    t.push_back(d);
  }
  return t;
}

std::string verdict_tirages(const std::vector<tirage>& t, const std::vector<double>& liste) {
  // The list is passed without its length, so the check can't bound its reads by itself: the list
  // must first have been accepted by verifier_liste_zones.
  const char* message = verifier_tirages(t.data(), t.size(), liste.data());
  return message ? message : "";
}

}  // namespace

TEST(VerificationTirages, ChaqueDefautARefuseAvecSonMessage) {
  const std::vector<double> liste = liste_saine();
  // Establishes that precondition before the draws are compared with the list.
  ASSERT_EQ(verdict(liste), "");
  EXPECT_EQ(verdict_tirages(tirages_sains(), liste), "");
  // A shape index is not read for motifs 1 to 4.
  std::vector<tirage> carre = tirages_sains();
  // Position 5 is the turning square of zone 5, whose motif 1 has no shape table.
  carre[5].indice_forme = 9;
  EXPECT_EQ(verdict_tirages(carre, liste), "");

  struct cas {
    const char* nom;
    std::function<void(std::vector<tirage>&)> corruption;
    std::string message;
  };
  // The sound list announces 2 shapers, so one draw is too few, and its last zone is 5, so zone 6
  // doesn't exist. Motif 5 with code 5 is a consistent pair in itself but not that of zone 1, a
  // spline. Outline 1 exists too, yet belongs to zone 4: an index must equal the one of the draw's
  // zone, and being within the table isn't enough. The swap puts a spline's draw between the two
  // shaper draws.
  const std::vector<cas> tous = {
      {"moins de tirages que de shapers", [](auto& t) { t.resize(1); }, t_n_shapers},
      {"zone -1", [](auto& t) { t[2].indice_zone = -1; }, t_zone},
      {"zone 6", [](auto& t) { t[4].indice_zone = 6; }, t_zone},
      {"motif d'une autre zone", [](auto& t) { t[2].motif = 5; t[2].code_noyau = 5; }, t_genre},
      {"angle different", [](auto& t) { t[2].angle = 0; }, t_genre},
      {"code different", [](auto& t) { t[5].code_noyau = 0; }, t_genre},
      {"forme d'une autre zone", [](auto& t) { t[2].indice_forme = 1; }, t_forme},
      {"ellipse inexistante", [](auto& t) { t[3].indice_forme = 1; }, t_forme},
      {"profil negatif", [](auto& t) { t[1].indice_forme = -1; }, t_forme},
      {"x NaN", [](auto& t) { t[2].x = pas_un_nombre; }, t_valeurs},
      {"y infini", [](auto& t) { t[3].y = -infini; }, t_valeurs},
      {"r nul", [](auto& t) { t[4].r = 0.0; }, t_valeurs},
      {"r negatif", [](auto& t) { t[0].r = -0.1; }, t_valeurs},
      {"r NaN", [](auto& t) { t[5].r = pas_un_nombre; }, t_valeurs},
      {"r infini", [](auto& t) { t[5].r = infini; }, t_valeurs},
      {"shaper apres les autres", [](auto& t) { std::swap(t[1], t[2]); }, t_ordre},
  };
  for (const cas& c : tous) {
    std::vector<tirage> t = tirages_sains();
    c.corruption(t);
    EXPECT_EQ(verdict_tirages(t, liste), c.message) << c.nom;
  }

  // The header's n_shapers must count the shaper draws exactly.
  std::vector<double> un_shaper = liste;
  // With 1 announced, the draw at position 1 is a shaper beyond the announced ones.
  ecrire_octets<int32_t>(un_shaper, 4, 1);
  EXPECT_EQ(verdict_tirages(tirages_sains(), un_shaper), t_ordre);
  std::vector<double> trois_shapers = liste;
  // With 3 announced, position 2 should be a shaper and holds the spline of zone 1. As 3 doesn't
  // exceed the 6 draws, the order is reported and not the count.
  ecrire_octets<int32_t>(trois_shapers, 4, 3);
  EXPECT_EQ(verdict_tirages(tirages_sains(), trois_shapers), t_ordre);
  // No draw at all with a list of zero shapers.
  ecrire_octets<int32_t>(un_shaper, 4, 0);
  // Zones without draws are accepted: each draw must match a zone, but a zone needn't have a draw.
  EXPECT_EQ(verdict_tirages({}, un_shaper), "");
}

TEST(VerificationLimites, TablesQuiDepassentLeFormat) {
  const auto base = [](std::size_t n_zones) {
    tables_zones t;
    // Tables made by hand and not read from a list, because a list can't hold the sizes tested
    // here: its header has one byte per count.
    t.zones.resize(n_zones);
    for (zone& z : t.zones) z.motif = motif_impulsion::disque;
    return t;
  };
  const auto message = [](const tables_zones& t) {
    const char* m = verifier_limites(t);
    return std::string(m ? m : "");
  };
  const std::string prefixe = "La liste des zones depasse les limites du format : ";
  // 255 is the largest value of the header's one-byte count; 256 would be written as 0.
  EXPECT_EQ(message(base(255)), "");
  EXPECT_EQ(message(base(256)), prefixe + "plus de 255 zones !");
  tables_zones t = base(2);
  // No zone uses these records: the size of the table alone is enough for a refusal.
  t.formes.resize(256);
  EXPECT_EQ(message(t), prefixe + "plus de 255 formes !");
  // Starts again from sound tables, so that the previous excess doesn't hide the next one.
  t = base(2);
  t.ellipses.resize(256);
  EXPECT_EQ(message(t), prefixe + "plus de 255 ellipses !");
  t = base(2);
  t.shapers.resize(256);
  EXPECT_EQ(message(t), prefixe + "plus de 255 profils !");
  t = base(2);
  // The block stores the point count on 16 bits, so 65535 still fits and 65536 would be written as
  // 0.
  t.zones[1].n_points = 65535;
  EXPECT_EQ(message(t), "");
  t.zones[1].n_points = 65536;
  EXPECT_EQ(message(t), prefixe + "un contour de zone a plus de 65535 points !");
  // A parent shifted past 127 wraps below -1.
  t = base(200);
  // 130 in a signed byte is 130 - 256 = -126. The value can no longer be told from a plain
  // negative one, so the check refuses what lies below -1.
  t.zones[150].parent = static_cast<int8_t>(static_cast<uint8_t>(130));
  EXPECT_EQ(message(t), prefixe + "un parent depasse 127 ou ne precede pas sa zone !");
  t = base(3);
  // A zone can't be its own parent: the parent must come strictly before it, which also excludes
  // cycles. Parent 1 for zone 2 is then accepted.
  t.zones[2].parent = 2;
  EXPECT_EQ(message(t), prefixe + "un parent depasse 127 ou ne precede pas sa zone !");
  t.zones[2].parent = 1;
  EXPECT_EQ(message(t), "");
}

TEST(VerificationListeDeathTest, LaPageDeGardeArreteUneLectureAuDela) {
  // The guard that the checks above rely on: one double past the end faults.
  const std::vector<double> saine = liste_saine();
  // The faulting read runs in a child process, so the crash doesn't end the test program. The
  // volatile variable keeps the compiler from dropping a read whose value isn't used.
  EXPECT_DEATH(
      {
        const tampon_garde tampon(saine, saine.size());
        volatile double apres = tampon.donnees()[saine.size()];
        (void)apres;
      },
      "");
}
