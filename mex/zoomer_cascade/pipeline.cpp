// The road of one zoom after validation.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "alea/graine.h"
#include "champ/champ.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "tirages/sorties.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

namespace {

// Frames the zones; returns which zones of the list as read survive the framing, each
// kept zone naming its place in that list by its original index.
std::vector<bool> zones_gardees_par_le_cadre(const demande_zoom& d, tables_zones& tables,
                                             tirages_anciens& anciens) {
  // Taken before the framing, which can shorten tables.zones: the result is indexed by place in
  // the list as read, not by the new numbering.
  const std::size_t n_zones_lues = tables.zones.size();
  cadre_zones(tables, d.x_cadre, d.y_cadre, d.largeur, d.hauteur, anciens.data(),
              static_cast<int32_t>(anciens.size()));
  std::vector<bool> gardee(n_zones_lues, false);
  for (const zone& z : tables.zones) gardee[static_cast<std::size_t>(z.indice_origine)] = true;
  return gardee;
}

int32_t nombre_de_tirages(const std::vector<positions_zone>& listes, std::size_t n_anciens) {
  // The sum is kept in 64 bits so that it can pass INT32_MAX and be refused, instead of wrapping
  // before the test.
  int64_t total = static_cast<int64_t>(n_anciens);
  for (const positions_zone& l : listes) total += static_cast<int64_t>(l.taille());
  if (total > INT32_MAX) refuser("Le nombre de tirages du zoom depasse la capacite d'un entier 32 bits !");
  return static_cast<int32_t>(total);
}

}  // namespace

void zoomer(portee_appel& portee, contexte_appel& contexte, const demande_zoom& d, int nlhs,
            hote::hote_appel& hote) {
  // Own copies: the tables point into the list copy, the framing and the removals
  // renumber the draw copy.
  const simulation_lue& s = d.simulation;
  std::vector<double> liste(s.liste, s.liste + s.longueur_liste);
  tirages_anciens anciens(s.n_tirages);
  copier_enregistrements(portee, s.tirages, s.n_tirages, anciens.data());
  std::vector<int16_t> zone_initiale(anciens.size());
  // The zone numbers are saved before the framing renumbers the draws; zone_gardee is indexed by
  // these old numbers.
  for (std::size_t k = 0; k < anciens.size(); ++k) zone_initiale[k] = anciens[k].indice_zone;

  tables_zones tables;
  lire_liste_zones(liste.data(), tables);
  const std::vector<bool> zone_gardee = zones_gardees_par_le_cadre(d, tables, anciens);

  generateur& alea = contexte.alea;
  // Seeding precedes every draw. The positions of all zones are drawn first, the multipliers later
  // in the order of the loops below; changing that order changes the field obtained from a given
  // seed.
  semer_generateur(alea, contexte.graine, d.graine, hote.horloge_secondes());
  // Sized after the framing, so listes[j] belongs to tables.zones[j].
  std::vector<positions_zone> listes(tables.zones.size());
  tirer_nouvelles_positions(portee, alea, d, tables.zones, listes);

  // The counts restart at zero because garder_anciens_tirages adds one for each old draw it keeps.
  for (zone& z : tables.zones) z.n_tirages = 0;
  liste_positions liste_anciens;
  // Starts at the shaper count of the list as read and loses one for each shaper draw dropped,
  // which leaves the number of old shapers kept.
  int32_t n_shapers_courant = n_shapers_liste(liste.data());
  garder_anciens_tirages(portee, d, anciens, zone_initiale, zone_gardee, tables.zones, liste_anciens,
                         n_shapers_courant);
  const int32_t n_anciens = static_cast<int32_t>(liste_anciens.size());

  // Removal comes after both the new positions and the kept old draws are known, and takes listes
  // and anciens along with the tables so that zone numbers stay consistent among them.
  retirer_zones_vides(tables, listes, anciens, n_anciens);

  const int32_t T = nombre_de_tirages(listes, liste_anciens.size());
  if (const char* message = verifier_limites(tables)) refuser(message);
  // The draw count is known: the outputs, the merged positions and the zone list must
  // still fit.
  besoin_memoire besoin = besoin_sorties(nlhs, T, d.nx, d.ny);
  besoin.ajouter(static_cast<std::uint64_t>(T), sizeof(position_tiree));
  besoin.ajouter(longueur_liste_zones(tables), sizeof(double));
  if (!memoire_suffisante(besoin)) refuser(message_memoire);
  char ligne[64];
  // Only new pulses are reported: 1200 draws of which 900 are old print 300.
  std::snprintf(ligne, sizeof ligne, "nombre de points tires : %d\n", T - n_anciens);
  hote.afficher(ligne);

  liste_positions fusion(static_cast<std::size_t>(T));  // every record written below
  double* Qr = hote.creer_doubles(sortie_champ, static_cast<std::size_t>(d.ny), static_cast<std::size_t>(d.nx));
  // Each column of the 6 × T output is used as one draw record, so the records are written
  // directly into the result.
  tirage* tirages = tirages_de(hote.creer_doubles(sortie_tirages, 6, static_cast<std::size_t>(T)));
  if (nlhs == sorties_avec_noeuds) {
    double* abscisses = hote.creer_doubles(sortie_abscisses, 1, static_cast<std::size_t>(d.nx));
    double* ordonnees = hote.creer_doubles(sortie_ordonnees, 1, static_cast<std::size_t>(d.ny));
    ecrire_lignes_noeuds(0, 0, d.nx, d.ny, d.dx, abscisses, ordonnees);
  }

  // Shaper zones first, then the old draws (whose shapers lead), then the other zones.
  const int32_t n_zones = static_cast<int32_t>(tables.zones.size());
  // Example: 30 new shaper pulses, then 100 old draws of which 12 are shapers. k is 30 after the
  // first loop, n_shapers_courant becomes 12 + 30 = 42, and k moves on to 130 for the other zones.
  // Draws 0 to 41 are then exactly the shapers.
  int32_t k = 0;
  for (int32_t j = 0; j < n_zones; ++j)
    if (est_shaper(tables.zones[j].motif))
      tirage_multiplieurs(portee, alea, listes, fusion.data(), tirages, tables.zones, j, k);
  copier_enregistrements(portee, anciens.data(), static_cast<std::size_t>(n_anciens), tirages + k);
  copier_enregistrements(portee, liste_anciens.data(), liste_anciens.size(), fusion.data() + k);
  // Must come before k takes in the old draws: here k still counts the new shaper pulses alone.
  n_shapers_courant += k;
  k += n_anciens;
  for (int32_t j = 0; j < n_zones; ++j)
    if (!est_shaper(tables.zones[j].motif))
      tirage_multiplieurs(portee, alea, listes, fusion.data(), tirages, tables.zones, j, k);
  listes.clear();
  liste_anciens.clear();

  // The shapers are described to the field computation by their count alone, which is why they had
  // to be placed at the head of fusion and tirages.
  calcul_Qr(portee, d.dx, d.nx, d.ny, Qr, tables.formes.data(), tables.ellipses.data(),
            tables.shapers.data(), n_shapers_courant, fusion.data(), T, tirages);

  double* liste_sortie = nullptr;
  construire_liste_zones(tables, n_shapers_courant, hote, sortie_zones, &liste_sortie);
  for (zone& z : tables.zones) {
    z.coeffs_x.clear();
    z.coeffs_y.clear();
  }
  // The tables are released last, since both the field and the output list are made from them.
  liberer_memoire_zones(tables, false);
}

}  // namespace cascade::zoomer_cascade
