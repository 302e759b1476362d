// Invalidating the part of every drawing view that a box of the drawing
// covers.
#pragma once

#include <cstdint>

#include "base/coord.h"

// For each drawing view (slots 0 to 5) in use with a window: the box's
// device rectangle, widened by inflate pixels on every side, is
// invalidated with erasing. An empty box (xmax < xmin or ymax < ymin)
// invalidates nothing.
void InvalidateBox(const Box* box, int16_t inflate);
