# Sources of the fractional integration plug-in, one file per line: the entry integrer_champ.cpp first.
set(CASCADE_SOURCES_integrer_champ
  integrer_champ.cpp
  validation.cpp)
