# Shared build rules: the common library, each plug-in's objects, and the plug-in
# modules of each host.
#
# The common library and the plug-ins are host-neutral (they reach their host through
# commun/hote/interface.h only) and are compiled once; each host's module links them
# with that host's thin glue: hote_local/module_plugin.cpp for our in-process host (and
# Python), hote_mex/module_mex.cpp for GNU Octave's and MATLAB's MEX interface.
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
cascade_lire_plugins(${CASCADE_LISTE_PLUGINS} CASCADE_PLUGINS)

# Each plug-in follows one template: its entry <name>.cpp (the host-neutral entry), its checks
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

# The common library, compiled once for every host. No host header is on its include
# path: a source that included one would not compile.
add_library(cascade_commun STATIC ${CASCADE_SOURCES_COMMUN})
target_include_directories(cascade_commun PUBLIC ${CASCADE_RACINE}/commun)
target_link_libraries(cascade_commun PUBLIC Threads::Threads)

# Each plug-in's files compiled once: <name>_objets, every file but the entry (linked
# into the plug-in's modules and, for our host, into the tests that reach the plug-in's
# internals through its header "<name>/<header>.h"), and <name>_entree, the entry that
# defines the module's plug-in.
foreach(nom IN LISTS CASCADE_PLUGINS)
  add_library(${nom}_objets OBJECT ${CASCADE_OBJETS_${nom}})
  target_link_libraries(${nom}_objets PUBLIC cascade_commun)
  target_include_directories(${nom}_objets INTERFACE ${CASCADE_RACINE}/mex)
  add_library(${nom}_entree OBJECT ${CASCADE_ENTREE_${nom}})
  target_link_libraries(${nom}_entree PUBLIC ${nom}_objets)
endforeach()

# cascade_exports_module(<target> <map>): only the symbols of the version script <map>
# leave the module; it binds its own symbols (-Bsymbolic) and so keeps its own state.
# Clang's sanitizer and fuzzer runtimes live in the executable only, so a checked clang
# build leaves their symbols undefined in the modules.
function(cascade_exports_module cible carte)
  set_target_properties(${cible} PROPERTIES PREFIX "")
  target_link_options(${cible} PRIVATE -Wl,--version-script=${carte} -Wl,-Bsymbolic)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (CASCADE_SANITIZERS OR CASCADE_FUZZ)))
    target_link_options(${cible} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# cascade_module_local(<target> <sources>...): a module of our own host, in
# build/modules/<target>.so: the sources (which define the module's plug-in) and the
# glue that exports it (cascade_plugin only).
function(cascade_module_local cible)
  add_library(${cible} MODULE ${ARGN} ${CASCADE_RACINE}/hote_local/module_plugin.cpp)
  target_link_libraries(${cible} PRIVATE cascade_commun)
  cascade_exports_module(${cible} ${CASCADE_RACINE}/cmake/exports_local.map)
  set_target_properties(${cible} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CASCADE_MODULES_LOCAL})
endfunction()

# cascade_plugin(<name>): the plug-in's module for our own host, build/modules/<name>.so.
function(cascade_plugin nom)
  cascade_module_local(${nom})
  target_link_libraries(${nom} PRIVATE ${nom}_entree ${nom}_objets)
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
