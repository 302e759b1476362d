// GDI: device contexts, drawing objects, the rasteriser, regions, palettes,
// DIBs, fonts and metafiles.
#pragma once

#include <win16/types.h>
