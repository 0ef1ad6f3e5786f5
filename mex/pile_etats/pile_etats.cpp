// pile_etats: saves simulation states on the file "pile.dat" of the current directory
// and restores them, last in first out. The caller keeps the int32 index table.
//   table = pile_etats(table, Qr, tirages, s1, s2, s3, s4, s5, s6, liste_zones)   push
//   [table, Qr, tirages, s1, s2, s3, s4, s5, s6, liste_zones] = pile_etats(table)  pop
// A push onto an empty table recreates the file; popping the last entry empties it.
// The file is not locked: two processes working on the same "pile.dat" corrupt each
// other's entries.
#include <cstddef>

#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "hote/interface.h"
#include "pile.h"

namespace cascade::pile_etats {
namespace {

void refuser_si(const char* message) {
  if (message != nullptr) refuser(message);
}

void empiler(const demande_pile& demande, hote::hote_appel& hote, const hote::vue_entree* entrees) {
  const hote::vue_entree& table = entrees[0];
  const std::size_t n = demande.n;
  // The new table exists only once the entry is stored: a failed write leaves the
  // caller with its old table.
  refuser_si(
      ecrire_entree_fichier(n == 0, demande.debut, morceaux_a_ecrire(entrees + 1, demande.entree)));
  ecrire_entree(creer_table(hote, table, n, n + 1), n, demande.entree);
}

void depiler(const demande_pile& demande, hote::hote_appel& hote, const hote::vue_entree* entrees) {
  const hote::vue_entree& table = entrees[0];
  const std::size_t n = demande.n;
  const entree_pile& sommet = demande.entree;
  refuser_si(verifier_longueur_fichier(demande.debut, longueur_entree(sommet)));
  // The nine arrays read back and the shorter table.
  besoin_memoire besoin;
  besoin.ajouter(static_cast<std::uint64_t>(longueur_entree(sommet)), sizeof(double));
  besoin.ajouter(5, n - 1, sizeof(int32_t));
  if (!memoire_suffisante(besoin)) refuser(message_memoire);
  creer_table(hote, table, n - 1, n - 1);
  const etat_cree etat = creer_etat(hote, sommet);
  refuser_si(lire_entree_fichier(demande.debut, morceaux_a_lire(etat, sommet)));
  if (n == 1) refuser_si(vider_fichier());
}

hote::issue_appel executer(const hote::appel& a) {
  demande_pile demande;
  if (const char* refus = valider_entrees(a.nlhs, a.nrhs, a.entrees, demande)) return {refus};
  return executer_protege([&] {
    if (demande.mode == mode_pile::empiler)
      empiler(demande, *a.hote, a.entrees);
    else
      depiler(demande, *a.hote, a.entrees);
  });
}

}  // namespace
}  // namespace cascade::pile_etats

const cascade::hote::plugin& cascade::hote::plugin_du_module() {
  static const plugin p{"pile_etats", "cascade:pile_etats", &pile_etats::executer,
                        etat_partage::tout};
  return p;
}
