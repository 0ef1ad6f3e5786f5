// pile_etats: saves simulation states on the file "pile.dat" of the current directory
// and restores them, last in first out. The caller keeps the int32 index table.
//   table = pile_etats(table, Qr, tirages, s1, s2, s3, s4, s5, s6, liste_zones)   push
//   [table, Qr, tirages, s1, s2, s3, s4, s5, s6, liste_zones] = pile_etats(table)  pop
// A push onto an empty table recreates the file; popping the last entry empties it.
// The file is not locked: two processes working on the same "pile.dat" corrupt each
// other's entries.
#include <cstddef>
#include <cstdint>

#include "etat_pile.h"
#include "fichier_pile.h"
#include "hote/frontiere.h"
#include "mex.h"
#include "table_pile.h"

namespace cascade {
namespace {

void echouer_si(const char* message) {
  if (message != nullptr) mexErrMsgTxt(message);
}

void empiler(mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* table = prhs[0];
  const mxArray* const* etat = prhs + 1;
  verifier_table(table);
  const entree_pile entree = verifier_etat(etat);
  const std::size_t n = nombre_entrees(table);

  // The new table exists only once the entry is stored: a failed write leaves the
  // caller with its old table.
  const char* echec =
      ecrire_entree_fichier(n == 0, debut_entree(table, n), morceaux_a_ecrire(etat, entree));
  echouer_si(echec);

  executer_protege([&] {
    plhs[0] = creer_table(table, n, n + 1);
    ecrire_entree(plhs[0], n, entree);
  });
}

void depiler(mxArray* plhs[], const mxArray* prhs[]) {
  const mxArray* table = prhs[0];
  const std::size_t n = nombre_entrees(table);
  if (n == 0) mexErrMsgTxt("La pile est vide !");
  verifier_table(table);
  const entree_pile sommet = lire_entree(table, n - 1);
  const int64_t debut = debut_entree(table, n - 1);
  echouer_si(verifier_longueur_fichier(debut, longueur_entree(sommet)));

  mxArray** etat = plhs + 1;
  executer_protege([&] {
    plhs[0] = creer_table(table, n - 1, n - 1);
    creer_etat(etat, sommet);
  });
  echouer_si(lire_entree_fichier(debut, morceaux_a_lire(etat, sommet)));
  if (n == 1) echouer_si(vider_fichier());
}

}  // namespace
}  // namespace cascade

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using namespace cascade;
  if (nrhs == 10 && nlhs == 1) {
    empiler(plhs, prhs);
  } else if (nrhs == 1 && nlhs == 10) {
    depiler(plhs, prhs);
  } else {
    mexErrMsgTxt("Mauvais nombre d'arguments !");
  }
}
