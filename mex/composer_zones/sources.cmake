# Sources of the composition plug-in, one file per line: the entry composer_zones.cpp first.
set(CASCADE_SOURCES_composer_zones
  composer_zones.cpp
  contour_decoupe.cpp
  decoupe.cpp
  insertion.cpp
  tri_tirages.cpp
  validation.cpp)
