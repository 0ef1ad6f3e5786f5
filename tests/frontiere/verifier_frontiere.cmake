# The common library and the plug-ins are host-neutral: no source of commun/ or of a
# plug-in folder mex/<name>/ includes a host's header (MEX, GNU Octave, Python, NumPy)
# or names a MEX operation or type; only the glue folders (hote_mex/, hote_local/,
# python/hote/) do. The build itself fails on such an include, as no host header is on
# the include path of these sources; this check also catches a host name declared by
# hand, and says where.
#   cmake -DRACINE=<source folder> -P verifier_frontiere.cmake
cmake_policy(SET CMP0007 NEW)
file(GLOB_RECURSE sources ${RACINE}/commun/*.h ${RACINE}/commun/*.cpp
     ${RACINE}/mex/*.h ${RACINE}/mex/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no source found under ${RACINE}/commun and ${RACINE}/mex")
endif()
set(entete_hote "#[ \t]*include[ \t]*[<\"](mex|matrix|mat|oct|Python)\\.h[>\"]|#[ \t]*include[ \t]*[<\"](octave|pybind11|numpy)/")
set(nom_hote "(^|[^A-Za-z0-9_])(mx[A-Z][A-Za-z]*|mex[A-Z][A-Za-z]*|mw(Size|Index))([^A-Za-z0-9_]|$)")
set(fautes "")
foreach(source IN LISTS sources)
  # One list element per line: the characters that CMake lists treat apart are
  # replaced first (the lines are only searched, and quoted with these replaced).
  file(READ ${source} texte)
  string(REPLACE ";" "," texte "${texte}")
  string(REPLACE "[" "(" texte "${texte}")
  string(REPLACE "]" ")" texte "${texte}")
  string(REPLACE "\\" "/" texte "${texte}")
  string(REPLACE "\n" ";" lignes "${texte}")
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "${entete_hote}" OR ligne MATCHES "${nom_hote}")
      file(RELATIVE_PATH relatif ${RACINE} ${source})
      list(APPEND fautes "${relatif}:${numero}: ${ligne}")
    endif()
  endforeach()
endforeach()
if(fautes)
  list(JOIN fautes "\n" texte)
  message(FATAL_ERROR "host names outside the glue folders:\n${texte}")
endif()
list(LENGTH sources n)
message(STATUS "${n} sources of commun/ and mex/ free of host names")
