#pragma once
// The stack index that the caller keeps: an int32 matrix of 5 rows, one column per
// entry (S, R, C, D, Z), column 0 the oldest.
#include <cstddef>
#include <cstdint>

#include "mex.h"

namespace cascade {

// One column of the table. S = R·C + 6·D + Z + 6, the entry's length in doubles.
struct entree_pile {
  int32_t S;
  int32_t R;
  int32_t C;
  int32_t D;
  int32_t Z;
};

// Number of entries: the table's column count.
inline std::size_t nombre_entrees(const mxArray* table) { return mxGetN(table); }

// A table with entries must be a real int32 matrix of 5 rows whose values are not
// negative; an empty stack is any array with no columns.
void verifier_table(const mxArray* table);

entree_pile lire_entree(const mxArray* table, std::size_t c);

// Byte offset of entry c in the file: 8·(S_0 + … + S_{c−1}), in 64 bits.
int64_t debut_entree(const mxArray* table, std::size_t c);

// Length in doubles of an entry of the given sizes, read from its R, C, D, Z.
int64_t longueur_entree(const entree_pile& e);

// A new int32 table of 5 × colonnes holding the first colonnes_copiees columns of the old
// one (colonnes_copiees <= colonnes).
mxArray* creer_table(const mxArray* ancienne, std::size_t colonnes_copiees, std::size_t colonnes);
void ecrire_entree(mxArray* table, std::size_t c, const entree_pile& e);

}  // namespace cascade
