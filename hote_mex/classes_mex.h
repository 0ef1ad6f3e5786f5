#pragma once
// The element class of a MEX array as the host-neutral views name it. Shared by the MEX
// glue and our own host, whose arrays keep the MEX class codes; the includer puts its
// host's mex.h first.
#include "hote/interface.h"

namespace cascade::hote {

inline classe_element classe_de_mex(mxClassID classe) {
  switch (classe) {
    case mxDOUBLE_CLASS: return classe_element::reel_double;
    case mxSINGLE_CLASS: return classe_element::reel_simple;
    case mxLOGICAL_CLASS: return classe_element::logique;
    case mxCHAR_CLASS: return classe_element::caractere;
    case mxINT8_CLASS: return classe_element::entier8;
    case mxUINT8_CLASS: return classe_element::non_signe8;
    case mxINT16_CLASS: return classe_element::entier16;
    case mxUINT16_CLASS: return classe_element::non_signe16;
    case mxINT32_CLASS: return classe_element::entier32;
    case mxUINT32_CLASS: return classe_element::non_signe32;
    case mxINT64_CLASS: return classe_element::entier64;
    case mxUINT64_CLASS: return classe_element::non_signe64;
    case mxCELL_CLASS: return classe_element::cellule;
    case mxSTRUCT_CLASS: return classe_element::structure;
    default: return classe_element::autre;
  }
}

}  // namespace cascade::hote
