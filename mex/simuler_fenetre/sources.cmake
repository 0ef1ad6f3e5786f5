# Sources of the window plug-in, one file per line: the entry simuler_fenetre.cpp first.
set(CASCADE_SOURCES_simuler_fenetre
  simuler_fenetre.cpp
  pipeline.cpp
  validation.cpp)
