// masquer_image through our host: the output is at most the given image.
#include "harnais_plugin.h"

HARNAIS_PLUGIN("masquer_image", nullptr, nullptr)
