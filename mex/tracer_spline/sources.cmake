# Sources of the curve sampling plug-in, one file per line: the entry tracer_spline.cpp first.
set(CASCADE_SOURCES_tracer_spline
  tracer_spline.cpp
  echantillons.cpp
  validation.cpp)
