# cascade_lire_plugins(<file> <sortie>): the plug-in names of <file>, one per line;
# blank lines and lines starting with # are skipped.
function(cascade_lire_plugins fichier sortie)
  file(STRINGS ${fichier} lignes)
  set(noms "")
  foreach(ligne IN LISTS lignes)
    string(STRIP "${ligne}" nom)
    if(NOT nom STREQUAL "" AND NOT nom MATCHES "^#")
      list(APPEND noms ${nom})
    endif()
  endforeach()
  set(${sortie} ${noms} PARENT_SCOPE)
endfunction()
