# The Python suite against the installed package, as a user gets it: the source
# distribution is built, unpacked, turned into a wheel, and its unpacked copy (with the
# wheel's whole CMake build) deleted; the wheel is installed offline into a fresh virtual
# environment, whose interpreter then runs python/tests.
#
#   cmake -DPYTHON=/usr/bin/python3 -DSOURCE=<repository> -DCONSTRUCTION=<build folder>
#         -DTRAVAIL=<scratch folder> -DTACHES=<compile jobs> -P paquet_installe.cmake
cmake_minimum_required(VERSION 3.18)
foreach(variable PYTHON SOURCE CONSTRUCTION TRAVAIL TACHES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "paquet_installe.cmake: -D${variable}=... is missing")
  endif()
endforeach()

function(executer etape)
  message(STATUS "== ${etape}")
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${TRAVAIL} RESULT_VARIABLE statut)
  if(NOT statut EQUAL 0)
    message(FATAL_ERROR "${etape}: failed (${statut})")
  endif()
endfunction()

file(REMOVE_RECURSE ${TRAVAIL})
file(MAKE_DIRECTORY ${TRAVAIL}/dist ${TRAVAIL}/egg-info)
set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} ${TACHES})
set(ENV{PIP_DISABLE_PIP_VERSION_CHECK} 1)

# setuptools writes its metadata folder here rather than into the source tree.
file(WRITE ${TRAVAIL}/setup.cfg "[egg_info]\negg_base = ${TRAVAIL}/egg-info\n")
set(ENV{DIST_EXTRA_CONFIG} ${TRAVAIL}/setup.cfg)
executer("source distribution" ${PYTHON} -m build --no-isolation --sdist --outdir dist ${SOURCE})
unset(ENV{DIST_EXTRA_CONFIG})

file(GLOB archive ${TRAVAIL}/dist/cascade-*.tar.gz)
list(LENGTH archive n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "one source distribution expected in ${TRAVAIL}/dist, found: ${archive}")
endif()
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${TRAVAIL}/sources)
file(GLOB copie LIST_DIRECTORIES true ${TRAVAIL}/sources/cascade-*)
executer("wheel" ${PYTHON} -m build --no-isolation --wheel --outdir dist ${copie})
file(GLOB roue ${TRAVAIL}/dist/cascade-*.whl)
# The wheel's sources and CMake build folder go: the installed package must not need them.
file(REMOVE_RECURSE ${TRAVAIL}/sources)

executer("virtual environment" ${PYTHON} -m venv --system-site-packages ${TRAVAIL}/env)
executer("install" ${TRAVAIL}/env/bin/python -m pip install --no-index ${roue})

# Nothing of the build folder on the path: the suite imports the installed cascade.
unset(ENV{PYTHONPATH})
set(ENV{CASCADE_ROUE} ${roue})
set(ENV{CASCADE_CHEMINS_CONSTRUCTION} "${SOURCE}:${CONSTRUCTION}:${copie}")
executer("suite" ${TRAVAIL}/env/bin/python -m pytest -q -rs -p no:cacheprovider ${SOURCE}/python/tests)
