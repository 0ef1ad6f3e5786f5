# GNU Octave modules: each plug-in's objects and the common library with the MEX glue
# (hote_mex/), which alone is compiled against Octave's installed headers, land in
# build/octave/<name>.mex beside their help texts, so that addpath('build/octave') is
# all a user needs.
if(CASCADE_OCTAVE STREQUAL "OFF")
  return()
endif()
find_program(CASCADE_MKOCTFILE mkoctfile)
if(NOT CASCADE_MKOCTFILE)
  if(CASCADE_OCTAVE STREQUAL "ON")
    message(FATAL_ERROR "GNU Octave was requested but mkoctfile was not found (package octave-dev)")
  endif()
  return()
endif()

function(cascade_mkoctfile variable cle)
  execute_process(COMMAND ${CASCADE_MKOCTFILE} -p ${cle}
    OUTPUT_VARIABLE valeur OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${variable} "${valeur}" PARENT_SCOPE)
endfunction()
cascade_mkoctfile(CASCADE_OCT_INCLUDE OCTINCLUDEDIR)
cascade_mkoctfile(CASCADE_OCT_LIBDIR OCTLIBDIR)
cascade_mkoctfile(CASCADE_OCT_LIBS OCTAVE_LIBS)
separate_arguments(CASCADE_OCT_LIBS UNIX_COMMAND "${CASCADE_OCT_LIBS}")
message(STATUS "GNU Octave headers in ${CASCADE_OCT_INCLUDE}: building Octave modules")

set(CASCADE_OCTAVE_SORTIE ${CMAKE_BINARY_DIR}/octave)

set(modules_octave "")
foreach(nom IN LISTS CASCADE_PLUGINS)
  add_library(${nom}_octave MODULE ${CASCADE_RACINE}/hote_mex/module_mex.cpp)
  target_include_directories(${nom}_octave SYSTEM PRIVATE ${CASCADE_OCT_INCLUDE}/.. ${CASCADE_OCT_INCLUDE})
  target_link_libraries(${nom}_octave PRIVATE ${nom}_entree ${nom}_objets cascade_commun)
  target_link_directories(${nom}_octave PRIVATE ${CASCADE_OCT_LIBDIR})
  target_link_libraries(${nom}_octave PRIVATE ${CASCADE_OCT_LIBS})
  cascade_exports_module(${nom}_octave ${CASCADE_RACINE}/cmake/exports_mex.map)
  set_target_properties(${nom}_octave PROPERTIES OUTPUT_NAME ${nom} SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY ${CASCADE_OCTAVE_SORTIE})
  list(APPEND modules_octave ${nom}_octave)
endforeach()

# Help texts beside the modules, and the toolbox's Octave functions.
cascade_copier_aides(${CASCADE_OCTAVE_SORTIE} aides_copiees)
set(CASCADE_FONCTIONS_OCTAVE ${CASCADE_RACINE}/octave/ecrire_netcdf_cascade.m
  ${CASCADE_RACINE}/octave/tracer_analyse_cascade.m)
foreach(fonction IN LISTS CASCADE_FONCTIONS_OCTAVE)
  get_filename_component(nom_fonction ${fonction} NAME)
  add_custom_command(OUTPUT ${CASCADE_OCTAVE_SORTIE}/${nom_fonction}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonction} ${CASCADE_OCTAVE_SORTIE}/${nom_fonction}
    DEPENDS ${fonction} VERBATIM)
  list(APPEND aides_copiees ${CASCADE_OCTAVE_SORTIE}/${nom_fonction})
endforeach()
add_custom_target(cascade_octave ALL DEPENDS ${aides_copiees} ${modules_octave})
set(CASCADE_OCTAVE_ACTIF ON)

# The native modules, build/octave_natif/<name>.oct.
include(${CMAKE_CURRENT_LIST_DIR}/octave_natif.cmake)

# The same modules as an Octave package, build/cascade-<version>.tar.gz.
include(${CMAKE_CURRENT_LIST_DIR}/paquet_octave.cmake)
