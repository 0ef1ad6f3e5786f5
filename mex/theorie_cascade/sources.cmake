# Sources of the theory plug-in, one file per line: the entry theorie_cascade.cpp first.
set(CASCADE_SOURCES_theorie_cascade
  theorie_cascade.cpp
  sorties_theorie.cpp
  validation.cpp)
