# Sources of the downscaling plug-in, one file per line: the entry desagreger_champ.cpp first.
set(CASCADE_SOURCES_desagreger_champ
  desagreger_champ.cpp
  validation.cpp)
