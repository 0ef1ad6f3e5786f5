#pragma once
// A fixture of the dependency check, never compiled: an include within commun/.
#include "champ/remonte.h"
