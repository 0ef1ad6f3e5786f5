# Sources of the window plug-in, one file per line: the entry simuler_fenetre.cpp first.
# The simulation's inputs are checked by simuler_cascade's own checks.
set(CASCADE_SOURCES_simuler_fenetre
  simuler_fenetre.cpp
  pipeline.cpp
  validation.cpp
  ../simuler_cascade/validation.cpp)
