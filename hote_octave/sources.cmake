# Sources of the native Octave glue, one file per line.
set(CASCADE_SOURCES_HOTE_OCTAVE
  tableaux_octave.cpp)
