#pragma once
// A fixture of the dependency check, never compiled: each include below breaks the rule.
#include "simuler_cascade/simulation.h"
#include "../../mex/theorie_cascade/theorie_plugin.h"
#include <hote_local.h>
#include "python/hote/module_python.h"
