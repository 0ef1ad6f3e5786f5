# Sources of the state stack plug-in, one file per line: the entry pile_etats.cpp first.
set(CASCADE_SOURCES_pile_etats
  pile_etats.cpp
  etat_pile.cpp
  fichier_pile.cpp
  table_pile.cpp
  validation.cpp)
