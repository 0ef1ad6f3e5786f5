# Sources of the calibration plug-in, one file per line: the entry ajuster_cascade.cpp first.
set(CASCADE_SOURCES_ajuster_cascade
  ajuster_cascade.cpp
  calcul.cpp
  validation.cpp)
