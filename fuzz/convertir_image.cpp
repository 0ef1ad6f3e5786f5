// convertir_image through our host: all three modes, any inputs.
#include "harnais_plugin.h"

HARNAIS_PLUGIN("convertir_image", nullptr, nullptr)
