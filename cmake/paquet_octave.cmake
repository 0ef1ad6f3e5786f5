# The Octave package build/cascade-<version>.tar.gz (target paquet_octave, part of the
# default build): DESCRIPTION, COPYING and INDEX; inst/ with the help texts and
# Contents.m; src/ with the sources that the Octave modules are built from and a
# Makefile that compiles them with mkoctfile, which pkg install runs (the native modules,
# or the MEX ones when the environment sets CASCADE_MODULES=mex); the toolbox's
# Octave functions (ecrire_netcdf_cascade, tracer_analyse_cascade) in inst/ beside Contents.m; post_install.m,
# which pkg install runs last and which puts each help text beside its module.
#
# The sources are read from the Octave module targets themselves (their SOURCES and
# those of the targets they link), so that the package follows the build's lists.

set(CASCADE_PAQUET_NOM cascade-${PROJECT_VERSION})
set(CASCADE_PAQUET_ARCHIVE ${CMAKE_BINARY_DIR}/${CASCADE_PAQUET_NOM}.tar.gz)
set(paquet_travail ${CMAKE_BINARY_DIR}/paquet_octave)
set(paquet_arbre ${paquet_travail}/${CASCADE_PAQUET_NOM})
set(paquet_gabarits ${CASCADE_RACINE}/paquet)

# cascade_paquet_sources(<target> <sortie>): the absolute paths of the sources of a
# target and of the project's targets it links, recursively.
function(cascade_paquet_sources cible sortie)
  get_target_property(sources ${cible} SOURCES)
  get_target_property(dossier ${cible} SOURCE_DIR)
  set(absolues "")
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dossier})
    list(APPEND absolues ${source})
  endforeach()
  get_target_property(liees ${cible} LINK_LIBRARIES)
  foreach(liee IN LISTS liees)
    if(TARGET ${liee})
      get_target_property(importee ${liee} IMPORTED)
      if(NOT importee)
        cascade_paquet_sources(${liee} sources_liee)
        list(APPEND absolues ${sources_liee})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES absolues)
  set(${sortie} ${absolues} PARENT_SCOPE)
endfunction()

# cascade_paquet_relatifs(<sortie> <files>...): the files' paths from the source root.
function(cascade_paquet_relatifs sortie)
  set(relatifs "")
  foreach(fichier IN LISTS ARGN)
    file(RELATIVE_PATH relatif ${CASCADE_RACINE} ${fichier})
    if(relatif MATCHES "^\\.\\./")
      message(FATAL_ERROR "Octave package: ${fichier} lies outside the source tree")
    endif()
    list(APPEND relatifs ${relatif})
  endforeach()
  set(${sortie} ${relatifs} PARENT_SCOPE)
endfunction()

# Common library and each plug-in's own sources, the MEX glue among them.
cascade_paquet_sources(cascade_commun sources_commun)
set(sources_paquet ${sources_commun})
cascade_paquet_relatifs(relatifs_commun ${sources_commun})
list(JOIN relatifs_commun " \\\n  " CASCADE_PAQUET_SOURCES_COMMUN)
set(CASCADE_PAQUET_SOURCES_PLUGINS "")
set(CASCADE_INDEX_FONCTIONS "")
set(aides_paquet ${CASCADE_CONTENTS})
get_filename_component(glue_mex ${CASCADE_RACINE}/hote_mex/module_mex.cpp ABSOLUTE)
foreach(nom IN LISTS CASCADE_PLUGINS)
  cascade_paquet_sources(${nom}_octave sources)
  list(REMOVE_ITEM sources ${sources_commun} ${glue_mex})
  list(APPEND sources_paquet ${sources})
  cascade_paquet_relatifs(relatifs ${sources})
  list(JOIN relatifs " \\\n  " texte)
  string(APPEND CASCADE_PAQUET_SOURCES_PLUGINS "SOURCES_${nom} = ${texte}\n")
  string(APPEND CASCADE_INDEX_FONCTIONS " ${nom}\n")
  list(APPEND aides_paquet ${CASCADE_RACINE}/mex/${nom}/${nom}.m)
endforeach()
# The two glues: the MEX one (one file for every plug-in) and the native one (its
# library, and the module source compiled per plug-in with its help text, made by the
# build into aides_octave/<name>/aide_plugin.h and shipped as it is).
set(glue_native ${CASCADE_SOURCES_HOTE_OCTAVE} ${CASCADE_RACINE}/hote_octave/module_octave.cpp)
list(APPEND sources_paquet ${glue_mex} ${glue_native})
cascade_paquet_relatifs(relatif_mex ${glue_mex})
set(CASCADE_PAQUET_GLUE_MEX ${relatif_mex})
cascade_paquet_relatifs(relatifs_natifs ${CASCADE_SOURCES_HOTE_OCTAVE})
list(JOIN relatifs_natifs " \\\n  " CASCADE_PAQUET_SOURCES_HOTE_OCTAVE)
set(aides_natives "")
foreach(nom IN LISTS CASCADE_PLUGINS)
  list(APPEND aides_natives ${CMAKE_BINARY_DIR}/aides_octave/${nom}/aide_plugin.h)
endforeach()
foreach(fonction IN LISTS CASCADE_FONCTIONS_OCTAVE)
  get_filename_component(nom_fonction ${fonction} NAME_WE)
  string(APPEND CASCADE_INDEX_FONCTIONS " ${nom_fonction}\n")
  list(APPEND aides_paquet ${fonction})
endforeach()
list(JOIN CASCADE_PLUGINS " " CASCADE_PAQUET_PLUGINS)
string(STRIP "${CASCADE_INDEX_FONCTIONS}" CASCADE_INDEX_FONCTIONS)
set(CASCADE_INDEX_FONCTIONS " ${CASCADE_INDEX_FONCTIONS}")

# Headers: those beside every source, and every header of commun/ (mkoctfile puts
# Octave's mex.h on the include path).
set(entetes "")
foreach(source IN LISTS sources_paquet)
  get_filename_component(dossier ${source} DIRECTORY)
  file(GLOB voisins CONFIGURE_DEPENDS ${dossier}/*.h)
  list(APPEND entetes ${voisins})
endforeach()
file(GLOB_RECURSE entetes_commun CONFIGURE_DEPENDS ${CASCADE_RACINE}/commun/*.h)
list(APPEND entetes ${entetes_commun})
list(APPEND sources_paquet ${entetes})
list(REMOVE_DUPLICATES sources_paquet)

configure_file(${paquet_gabarits}/DESCRIPTION.in ${paquet_travail}/DESCRIPTION @ONLY)
configure_file(${paquet_gabarits}/INDEX.in ${paquet_travail}/INDEX @ONLY)
configure_file(${paquet_gabarits}/Makefile.in ${paquet_travail}/Makefile @ONLY)

# Copy commands, one per destination folder.
set(commandes
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${paquet_arbre}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${paquet_arbre}/inst ${paquet_arbre}/src
  COMMAND ${CMAKE_COMMAND} -E copy ${paquet_travail}/DESCRIPTION ${paquet_travail}/INDEX
          ${paquet_gabarits}/COPYING ${paquet_gabarits}/post_install.m ${paquet_arbre}
  COMMAND ${CMAKE_COMMAND} -E copy ${aides_paquet} ${paquet_arbre}/inst
  COMMAND ${CMAKE_COMMAND} -E copy ${paquet_travail}/Makefile
          ${CASCADE_RACINE}/cmake/exports_mex.map ${CASCADE_RACINE}/cmake/exports_octave.map
          ${paquet_arbre}/src)
foreach(nom IN LISTS CASCADE_PLUGINS)
  list(APPEND commandes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${paquet_arbre}/src/aides_octave/${nom}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/aides_octave/${nom}/aide_plugin.h
            ${paquet_arbre}/src/aides_octave/${nom})
endforeach()
cascade_paquet_relatifs(relatifs_paquet ${sources_paquet})
set(dossiers "")
foreach(relatif IN LISTS relatifs_paquet)
  get_filename_component(dossier ${relatif} DIRECTORY)
  list(APPEND dossiers ${dossier})
endforeach()
list(REMOVE_DUPLICATES dossiers)
foreach(dossier IN LISTS dossiers)
  set(fichiers "")
  foreach(relatif IN LISTS relatifs_paquet)
    get_filename_component(dossier_fichier ${relatif} DIRECTORY)
    if(dossier_fichier STREQUAL dossier)
      list(APPEND fichiers ${CASCADE_RACINE}/${relatif})
    endif()
  endforeach()
  list(APPEND commandes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${paquet_arbre}/src/${dossier}
    COMMAND ${CMAKE_COMMAND} -E copy ${fichiers} ${paquet_arbre}/src/${dossier})
endforeach()

add_custom_command(OUTPUT ${CASCADE_PAQUET_ARCHIVE}
  ${commandes}
  COMMAND ${CMAKE_COMMAND} -E tar czf ${CASCADE_PAQUET_ARCHIVE} --mtime=${CASCADE_DATE}
          ${CASCADE_PAQUET_NOM}
  WORKING_DIRECTORY ${paquet_travail}
  DEPENDS ${sources_paquet} ${aides_paquet} ${paquet_gabarits}/COPYING
          ${paquet_gabarits}/post_install.m
          ${paquet_travail}/DESCRIPTION ${paquet_travail}/INDEX ${paquet_travail}/Makefile
          ${CASCADE_RACINE}/cmake/exports_mex.map ${CASCADE_RACINE}/cmake/exports_octave.map
          ${aides_natives}
  COMMENT "Octave package ${CASCADE_PAQUET_NOM}.tar.gz"
  VERBATIM)
add_custom_target(paquet_octave ALL DEPENDS ${CASCADE_PAQUET_ARCHIVE})
