# Native Octave modules: each plug-in built once more through Octave's own module
# interface (hote_octave/), whose outputs are Octave's own arrays, filled in place. They
# land in build/octave_natif/<name>.oct beside the same help texts and functions as
# build/octave/, so that addpath('build/octave_natif') gives the native modules and
# addpath('build/octave') the MEX ones. Included by cmake/octave.cmake.

set(CASCADE_OCTAVE_NATIF_SORTIE ${CMAKE_BINARY_DIR}/octave_natif)

include(${CASCADE_RACINE}/hote_octave/sources.cmake)
list(TRANSFORM CASCADE_SOURCES_HOTE_OCTAVE PREPEND ${CASCADE_RACINE}/hote_octave/)
add_library(cascade_hote_octave STATIC ${CASCADE_SOURCES_HOTE_OCTAVE})
target_include_directories(cascade_hote_octave PUBLIC ${CASCADE_RACINE}/hote_octave ${CASCADE_RACINE}/commun)
target_include_directories(cascade_hote_octave SYSTEM PUBLIC ${CASCADE_OCT_INCLUDE}/.. ${CASCADE_OCT_INCLUDE})
target_link_directories(cascade_hote_octave PUBLIC ${CASCADE_OCT_LIBDIR})
target_link_libraries(cascade_hote_octave PUBLIC ${CASCADE_OCT_LIBS} Threads::Threads)

# cascade_exports_octave(<target>): a native module exports only its installer (G<name>)
# and binds its own symbols, as the MEX modules do.
function(cascade_exports_octave cible)
  cascade_exports_module(${cible} ${CASCADE_RACINE}/cmake/exports_octave.map)
  set_target_properties(${cible} PROPERTIES SUFFIX ".oct")
endfunction()

# cascade_module_octave(<target> <name> <help .m> <folder>): the native module <name>.oct
# in <folder>, made of hote_octave/module_octave.cpp compiled with the plug-in's name and
# the help text of <help .m>; the caller links the plug-in's objects into <target>.
function(cascade_module_octave cible nom aide dossier)
  set(dossier_aide ${CMAKE_BINARY_DIR}/aides_octave/${nom})
  add_custom_command(OUTPUT ${dossier_aide}/aide_plugin.h
    COMMAND ${CMAKE_COMMAND} -DAIDE=${aide} -DENTETE=${dossier_aide}/aide_plugin.h
            -P ${CASCADE_RACINE}/cmake/aide_octave.cmake
    DEPENDS ${aide} ${CASCADE_RACINE}/cmake/aide_octave.cmake VERBATIM)
  add_library(${cible} MODULE ${CASCADE_RACINE}/hote_octave/module_octave.cpp ${dossier_aide}/aide_plugin.h)
  target_compile_definitions(${cible} PRIVATE CASCADE_NOM_PLUGIN=${nom})
  target_include_directories(${cible} PRIVATE ${dossier_aide})
  target_link_libraries(${cible} PRIVATE cascade_hote_octave)
  cascade_exports_octave(${cible})
  set_target_properties(${cible} PROPERTIES OUTPUT_NAME ${nom} LIBRARY_OUTPUT_DIRECTORY ${dossier})
endfunction()

# One native module per plug-in, its help texts and the toolbox's Octave functions.
set(modules_natifs "")
foreach(nom IN LISTS CASCADE_PLUGINS)
  cascade_module_octave(${nom}_natif ${nom} ${CASCADE_RACINE}/mex/${nom}/${nom}.m ${CASCADE_OCTAVE_NATIF_SORTIE})
  target_link_libraries(${nom}_natif PRIVATE ${nom}_entree ${nom}_objets cascade_commun)
  list(APPEND modules_natifs ${nom}_natif)
endforeach()
cascade_copier_aides(${CASCADE_OCTAVE_NATIF_SORTIE} aides_natives)
foreach(fonction IN LISTS CASCADE_FONCTIONS_OCTAVE)
  get_filename_component(nom_fonction ${fonction} NAME)
  add_custom_command(OUTPUT ${CASCADE_OCTAVE_NATIF_SORTIE}/${nom_fonction}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonction} ${CASCADE_OCTAVE_NATIF_SORTIE}/${nom_fonction}
    DEPENDS ${fonction} VERBATIM)
  list(APPEND aides_natives ${CASCADE_OCTAVE_NATIF_SORTIE}/${nom_fonction})
endforeach()
add_custom_target(cascade_octave_natif ALL DEPENDS ${aides_natives} ${modules_natifs})
