# Sources of the simulation plug-in, one file per line: the entry simuler_cascade.cpp first.
set(CASCADE_SOURCES_simuler_cascade
  simuler_cascade.cpp
  pipeline.cpp
  sorties.cpp
  validation.cpp)
