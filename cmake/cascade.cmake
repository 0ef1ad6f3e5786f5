# Shared build rules: the common library and the plug-in modules, once per host.
#
# A host is LOCAL (our in-process host, cascade_hote), OCTAVE or MATLAB. The plug-in
# sources are the same for every host: only the mex.h found on the include path differs.
# Every source is listed by hand: commun/sources.cmake for the common library,
# mex/<name>/sources.cmake for each plug-in named in cmake/plugins.txt.

set(CASCADE_RACINE ${CMAKE_CURRENT_LIST_DIR}/..)
set(CASCADE_MODULES_LOCAL ${CMAKE_BINARY_DIR}/modules)

find_package(Threads REQUIRED)

include(${CASCADE_RACINE}/commun/sources.cmake)
list(TRANSFORM CASCADE_SOURCES_COMMUN PREPEND ${CASCADE_RACINE}/commun/)

# The plug-ins, as cmake/plugins.txt names them.
include(${CMAKE_CURRENT_LIST_DIR}/plugins.cmake)
set(CASCADE_LISTE_PLUGINS ${CASCADE_RACINE}/cmake/plugins.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CASCADE_LISTE_PLUGINS})
cascade_lire_plugins(${CASCADE_LISTE_PLUGINS} CASCADE_PLUGINS CASCADE_PLUGINS_SORTIES
  CASCADE_PLUGINS_SORTIES_UNE_ENTREE)

# Each plug-in follows one template: its entry <name>.cpp (mexFunction only), its checks
# validation.cpp, its other files, and the help <name>.m. Sets CASCADE_ENTREE_<name>
# (the entry) and CASCADE_OBJETS_<name> (every other file), as absolute paths.
foreach(nom IN LISTS CASCADE_PLUGINS)
  set(dossier ${CASCADE_RACINE}/mex/${nom})
  if(NOT EXISTS ${dossier}/sources.cmake)
    message(FATAL_ERROR "Plug-in ${nom} (cmake/plugins.txt) has no sources: mex/${nom}/sources.cmake is missing")
  endif()
  unset(CASCADE_SOURCES_${nom})
  include(${dossier}/sources.cmake)
  foreach(requis ${nom}.cpp validation.cpp)
    if(NOT requis IN_LIST CASCADE_SOURCES_${nom})
      message(FATAL_ERROR "Plug-in ${nom}: mex/${nom}/sources.cmake does not list ${requis}")
    endif()
  endforeach()
  foreach(fichier IN LISTS CASCADE_SOURCES_${nom} ITEMS ${nom}.m)
    if(NOT EXISTS ${dossier}/${fichier})
      message(FATAL_ERROR "Plug-in ${nom}: mex/${nom}/${fichier} does not exist")
    endif()
  endforeach()
  set(CASCADE_ENTREE_${nom} ${dossier}/${nom}.cpp)
  set(CASCADE_OBJETS_${nom} ${CASCADE_SOURCES_${nom}})
  list(REMOVE_ITEM CASCADE_OBJETS_${nom} ${nom}.cpp)
  list(TRANSFORM CASCADE_OBJETS_${nom} PREPEND ${dossier}/)
endforeach()

# cascade_bibliotheque(<target> <host> [<include dirs of the host's mex.h>...])
function(cascade_bibliotheque cible hote)
  set(horloge ${CASCADE_RACINE}/commun/hote/horloge_mex.cpp)
  if(hote STREQUAL "LOCAL")
    set(horloge ${CASCADE_RACINE}/hote_local/horloge_locale.cpp)
  endif()
  add_library(${cible} STATIC ${CASCADE_SOURCES_COMMUN} ${horloge})
  target_include_directories(${cible} PUBLIC ${CASCADE_RACINE}/commun)
  target_link_libraries(${cible} PUBLIC Threads::Threads)
  if(hote STREQUAL "LOCAL")
    target_link_libraries(${cible} PUBLIC cascade_hote)
  else()
    target_include_directories(${cible} SYSTEM PUBLIC ${ARGN})
  endif()
endfunction()

# cascade_objets_plugin(<name> <target> <common library>): the plug-in's files other than
# its entry, compiled once for one host. Linked into the plug-in's module and, for our
# host, into the tests that reach the plug-in's internals through its header
# ("<name>/<header>.h").
function(cascade_objets_plugin nom cible commun)
  add_library(${cible} OBJECT ${CASCADE_OBJETS_${nom}})
  target_link_libraries(${cible} PUBLIC ${commun})
  target_include_directories(${cible} INTERFACE ${CASCADE_RACINE}/mex)
endfunction()

# The sources of a plug-in's module besides its object library: the entry and the
# exported version entry.
function(cascade_sources_module nom sortie)
  set(${sortie} ${CASCADE_ENTREE_${nom}} ${CASCADE_RACINE}/commun/hote/version_mex.cpp PARENT_SCOPE)
endfunction()

# Only mexFunction and mexVersion leave a module (version script); each module binds its
# own symbols (-Bsymbolic) and so keeps its own state.
# Clang's sanitizer and fuzzer runtimes live in the executable only, so a checked clang
# build leaves their symbols undefined in the modules.
function(cascade_exports_plugin cible)
  set_target_properties(${cible} PROPERTIES PREFIX "")
  target_link_options(${cible} PRIVATE
    -Wl,--version-script=${CASCADE_RACINE}/cmake/exports_mex.map -Wl,-Bsymbolic)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (CASCADE_SANITIZERS OR CASCADE_FUZZ)))
    target_link_options(${cible} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# cascade_plugin(<name>): the module for our own host, in build/modules/<name>.so, and
# its object library <name>_objets.
function(cascade_plugin nom)
  cascade_objets_plugin(${nom} ${nom}_objets cascade_commun)
  cascade_sources_module(${nom} sources)
  add_library(${nom} MODULE ${sources})
  target_link_libraries(${nom} PRIVATE ${nom}_objets)
  cascade_exports_plugin(${nom})
  set_target_properties(${nom} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CASCADE_MODULES_LOCAL})
endfunction()

# The toolbox index Contents.m, with the version of the file VERSION and the build date
# (SOURCE_DATE_EPOCH when set), configured from mex/Contents.m.in into CASCADE_CONTENTS.
string(TIMESTAMP CASCADE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP CASCADE_DATE_CONTENTS "%d-%b-%Y" UTC)
set(CASCADE_CONTENTS ${CMAKE_BINARY_DIR}/aides/Contents.m)
configure_file(${CASCADE_RACINE}/mex/Contents.m.in ${CASCADE_CONTENTS} @ONLY)

# Help texts: mex/<name>/<name>.m of every plug-in and the configured Contents.m, copied
# into a module folder. Sets <sortie> to the list of copied files.
function(cascade_copier_aides dossier sortie)
  set(aides ${CASCADE_CONTENTS})
  foreach(nom IN LISTS CASCADE_PLUGINS)
    list(APPEND aides ${CASCADE_RACINE}/mex/${nom}/${nom}.m)
  endforeach()
  set(copiees "")
  foreach(aide IN LISTS aides)
    get_filename_component(nom_aide ${aide} NAME)
    add_custom_command(OUTPUT ${dossier}/${nom_aide}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${aide} ${dossier}/${nom_aide}
      DEPENDS ${aide} VERBATIM)
    list(APPEND copiees ${dossier}/${nom_aide})
  endforeach()
  set(${sortie} ${copiees} PARENT_SCOPE)
endfunction()
