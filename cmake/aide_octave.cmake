# cmake -DAIDE=<name>.m -DENTETE=aide_plugin.h -P aide_octave.cmake
# The help text of a native Octave module: the leading comment block of the plug-in's
# help file, each line without its first %, as Octave shows the help of a MEX module
# from that file. Written as a C++ string constant for DEFUN_DLD.
file(READ ${AIDE} contenu)
string(REGEX MATCH "^(%[^\n]*\n)+" bloc "${contenu}")
if(bloc STREQUAL "")
  message(FATAL_ERROR "${AIDE}: no leading comment block")
endif()
string(REGEX REPLACE "(^|\n)%" "\\1" texte "${bloc}")
if(texte MATCHES "\\)aide_cascade\"")
  message(FATAL_ERROR "${AIDE}: the help text holds the string's closing delimiter")
endif()
get_filename_component(nom_aide ${AIDE} NAME)
file(WRITE ${ENTETE} "// Made from ${nom_aide} by cmake/aide_octave.cmake.\n#pragma once\n\nnamespace cascade::hote_octave {\ninline constexpr char aide_plugin[] = R\"aide_cascade(${texte})aide_cascade\";\n}  // namespace cascade::hote_octave\n")
