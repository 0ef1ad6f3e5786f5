# Shared build rules: the common library and the plug-in modules, once per host.
#
# A host is LOCAL (our in-process host, cascade_hote), OCTAVE or MATLAB. The plug-in
# sources are the same for every host: only the mex.h found on the include path differs.

set(CASCADE_RACINE ${CMAKE_CURRENT_LIST_DIR}/..)
set(CASCADE_MODULES_LOCAL ${CMAKE_BINARY_DIR}/modules)

find_package(Threads REQUIRED)

file(GLOB CASCADE_SOURCES_COMMUN CONFIGURE_DEPENDS
  ${CASCADE_RACINE}/commun/alea/*.cpp
  ${CASCADE_RACINE}/commun/tirages/*.cpp
  ${CASCADE_RACINE}/commun/champ/*.cpp
  ${CASCADE_RACINE}/commun/spline/*.cpp
  ${CASCADE_RACINE}/commun/parallele/*.cpp
  ${CASCADE_RACINE}/commun/zones/*.cpp)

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

# Plug-in sources: everything in mex/<name>/, plus the exported version entry.
function(cascade_sources_plugin nom sortie)
  file(GLOB sources CONFIGURE_DEPENDS ${CASCADE_RACINE}/mex/${nom}/*.cpp)
  list(APPEND sources ${CASCADE_RACINE}/commun/hote/version_mex.cpp)
  set(${sortie} ${sources} PARENT_SCOPE)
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

# cascade_plugin(<name>): the module for our own host, in build/modules/<name>.so.
set(CASCADE_PLUGINS "" CACHE INTERNAL "")
function(cascade_plugin nom)
  cascade_sources_plugin(${nom} sources)
  add_library(${nom} MODULE ${sources})
  target_link_libraries(${nom} PRIVATE cascade_commun)
  cascade_exports_plugin(${nom})
  set_target_properties(${nom} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CASCADE_MODULES_LOCAL})
  set(CASCADE_PLUGINS ${CASCADE_PLUGINS} ${nom} CACHE INTERNAL "")
endfunction()

# Help texts: mex/<name>/<name>.m and mex/Contents.m, copied into a module folder.
# Sets <sortie> to the list of copied files.
function(cascade_copier_aides dossier sortie)
  file(GLOB aides CONFIGURE_DEPENDS ${CASCADE_RACINE}/mex/*/*.m ${CASCADE_RACINE}/mex/Contents.m)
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
