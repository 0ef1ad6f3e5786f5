# The reader of the plug-in list (cmake/plugins.txt's format): names, default result
# counts and counts with a single input from well-formed lines; a malformed line stops
# the configuration with the line in the message.
#   cmake -DRACINE=<source root> -DTRAVAIL=<scratch folder> -P verifier_liste_plugins.cmake
# With -DFICHIER=<list>, only reads that list (the runner of the refusals below).
include(${RACINE}/cmake/plugins.cmake)
if(DEFINED FICHIER)
  cascade_lire_plugins(${FICHIER} noms)
  return()
endif()

file(MAKE_DIRECTORY ${TRAVAIL})
file(WRITE ${TRAVAIL}/bonne.txt "# comment\n\nun 3\n  deux_2 \t 1   10  \n#trois 4\nquatre 0\n")
cascade_lire_plugins(${TRAVAIL}/bonne.txt noms sorties une_entree)
set(fautes "")
foreach(cas "noms;un;deux_2;quatre" "sorties;3;1;0" "une_entree;3;10;0")
  list(GET cas 0 variable)
  list(REMOVE_AT cas 0)
  if(NOT "${${variable}}" STREQUAL "${cas}")
    list(APPEND fautes "${variable}: \"${${variable}}\" instead of \"${cas}\"")
  endif()
endforeach()

set(k 0)
foreach(ligne "seul" "un 3 4 5" "un trois" "Un 3" "un 3 -1" "un-2 3")
  math(EXPR k "${k} + 1")
  file(WRITE ${TRAVAIL}/mauvaise_${k}.txt "bon 1\n${ligne}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRACINE=${RACINE} -DFICHIER=${TRAVAIL}/mauvaise_${k}.txt
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE statut ERROR_VARIABLE message OUTPUT_QUIET)
  # CMake wraps its messages: compared with every run of blanks as one space.
  string(REGEX REPLACE "[ \t\n]+" " " message "${message}")
  string(FIND "${message}" "\"${ligne}\"" trouve)
  if(statut EQUAL 0 OR trouve EQUAL -1)
    list(APPEND fautes "the line \"${ligne}\" is not refused with its text (status ${statut})")
  endif()
endforeach()

if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "plug-in list reader:\n  ${texte}")
endif()
message(STATUS "plug-in list reader: well-formed lines read, 6 malformed lines refused")
