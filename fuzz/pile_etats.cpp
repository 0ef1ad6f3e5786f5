// pile_etats through our host: pushes and pops on a stack file that each input starts
// without, in the harness's own folder.
#include "harnais_plugin.h"

HARNAIS_PLUGIN("pile_etats", nullptr, nullptr)
