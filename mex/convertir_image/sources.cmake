# Sources of the display conversion plug-in, one file per line: the entry convertir_image.cpp first.
set(CASCADE_SOURCES_convertir_image
  convertir_image.cpp
  cadre.cpp
  etirement.cpp
  validation.cpp)
