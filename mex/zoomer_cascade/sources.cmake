# Sources of the zoom plug-in, one file per line: the entry zoomer_cascade.cpp first.
set(CASCADE_SOURCES_zoomer_cascade
  zoomer_cascade.cpp
  anciens_tirages.cpp
  masque.cpp
  multiplieurs_zone.cpp
  nouvelles_positions.cpp
  pipeline.cpp
  validation.cpp
  zones_vides.cpp)
