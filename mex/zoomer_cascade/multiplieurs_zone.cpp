// Draw records of one zone's new pulses, with the zone's law and shape.
#include "tirages/multiplieurs.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

// k is the common offset into fusion and tirages: position and draw record of a pulse share one
// index. It advances by n, so the next call writes right after this zone.
void tirage_multiplieurs(portee_appel& portee, generateur& alea, std::vector<positions_zone>& listes, position_tiree* fusion,
                         tirage* tirages, const std::vector<zone>& zones, int32_t j,
                         int32_t& k) {
  positions_zone& p = listes[j];
  const zone& z = zones[j];
  const int32_t n = static_cast<int32_t>(p.taille());
  // Marked positions are written straight into fusion and their marks released; n was taken
  // beforehand, since the release empties them.
  if (p.marquee) {
    ecrire_positions(portee, p.marquees, fusion + k);
    p.marquees = positions_marquees{};
    tirer_multiplieurs(portee, alea, fusion + k, n, tirages + k, z.loi, z.motif, z.angle, z.code_noyau,
                       z.indice_forme, j);
  } else {
    tirer_multiplieurs(portee, alea, p.liste.data(), n, tirages + k, z.loi, z.motif, z.angle, z.code_noyau,
                       z.indice_forme, j);
    copier_enregistrements(portee, p.liste.data(), p.liste.size(), fusion + k);
  }
  k += n;
}

}  // namespace cascade::zoomer_cascade
