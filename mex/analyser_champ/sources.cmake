# Sources of the field analysis plug-in, one file per line: the entry analyser_champ.cpp first.
set(CASCADE_SOURCES_analyser_champ
  analyser_champ.cpp
  calcul.cpp
  validation.cpp)
