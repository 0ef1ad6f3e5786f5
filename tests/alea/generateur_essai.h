#pragma once
// The generator the tests of the core draw from. Before each test the guard of
// principal.cpp puts a non-number in its Gaussian cache, so that a test relying on an
// empty cache without emptying it fails whatever ran before it.
#include "alea/alea.h"

namespace essai {

cascade::generateur& generateur_des_tests();

}  // namespace essai
