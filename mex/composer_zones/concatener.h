#pragma once
// Concatenation of two record tables.
#include <iterator>
#include <vector>

namespace cascade::composer_zones {

// The records of table 1 then those of table 2, moved into a new table; both input
// tables are left empty and release their storage.
template <class Enregistrement>
std::vector<Enregistrement> concatener(std::vector<Enregistrement>& table_1,
                                       std::vector<Enregistrement>& table_2) {
  std::vector<Enregistrement> resultat;
  resultat.reserve(table_1.size() + table_2.size());
  resultat.insert(resultat.end(), std::make_move_iterator(table_1.begin()),
                  std::make_move_iterator(table_1.end()));
  resultat.insert(resultat.end(), std::make_move_iterator(table_2.begin()),
                  std::make_move_iterator(table_2.end()));
  std::vector<Enregistrement>().swap(table_1);
  std::vector<Enregistrement>().swap(table_2);
  return resultat;
}

}  // namespace cascade::composer_zones
