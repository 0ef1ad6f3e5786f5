// Draw records of one zone's new pulses, with the zone's law and shape.
#include "tirages/multiplieurs.h"
#include "zoom.h"

namespace cascade::zoomer_cascade {

void tirage_multiplieurs(const std::vector<liste_positions>& listes, position_tiree* fusion,
                         tirage* tirages, const std::vector<zone>& zones, int32_t j,
                         int32_t& k) {
  const liste_positions& liste = listes[j];
  const zone& z = zones[j];
  const int32_t n = static_cast<int32_t>(liste.size());
  tirer_multiplieurs(liste.data(), n, tirages + k, z.loi, z.motif, z.angle, z.code_noyau,
                     z.indice_forme, j);
  copier_enregistrements(liste.data(), liste.size(), fusion + k);
  k += n;
}

}  // namespace cascade::zoomer_cascade
