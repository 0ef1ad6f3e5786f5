# Sources of the image masking plug-in, one file per line: the entry masquer_image.cpp first.
set(CASCADE_SOURCES_masquer_image
  masquer_image.cpp
  masque.cpp
  validation.cpp)
