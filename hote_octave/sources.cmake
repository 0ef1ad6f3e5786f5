# Sources of the native Octave glue, one file per line. module_octave.cpp is not listed:
# it is compiled into each module with the plug-in's name and help text.
set(CASCADE_SOURCES_HOTE_OCTAVE
  appel_octave.cpp
  tableaux_octave.cpp
  vues_octave.cpp)
