# MATLAB modules, built with matlab_add_mex when a MATLAB installation is found.
# MATLAB is not available on our machines: this path is kept minimal and is untested here.
if(CASCADE_MATLAB STREQUAL "OFF")
  return()
endif()
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(NOT Matlab_FOUND)
  if(CASCADE_MATLAB STREQUAL "ON")
    message(FATAL_ERROR "MATLAB was requested but not found")
  endif()
  return()
endif()
message(STATUS "MATLAB found in ${Matlab_ROOT_DIR}: building MATLAB modules")
# Only the MEX glue sees MATLAB's headers; the plug-ins and the common library are the
# host-neutral ones of every other host.
set(modules_matlab "")
foreach(nom IN LISTS CASCADE_PLUGINS)
  matlab_add_mex(NAME ${nom}_matlab MODULE SRC ${CASCADE_RACINE}/hote_mex/module_mex.cpp
    OUTPUT_NAME ${nom} LINK_TO ${nom}_entree ${nom}_objets cascade_commun)
  set_target_properties(${nom}_matlab PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/matlab)
  list(APPEND modules_matlab ${nom}_matlab)
endforeach()
cascade_copier_aides(${CMAKE_BINARY_DIR}/matlab aides_matlab)
add_custom_target(cascade_matlab ALL DEPENDS ${aides_matlab} ${modules_matlab})
