// Host glue of the packer: the zone list as a new 1 × L output array.
#include "zones/zones.h"

namespace cascade {

void construire_liste_zones(const tables_zones& tables, int32_t n_shapers, mxArray** sortie,
                            double** liste) {
  *sortie = mxCreateDoubleMatrix(1, longueur_liste_zones(tables), mxREAL);
  *liste = mxGetPr(*sortie);
  ecrire_liste_zones(tables, n_shapers, *liste);
}

}  // namespace cascade
