// Drawing coordinates: signed 16-bit units of 1/1152 inch (16 per point),
// y growing upward on the page.
#pragma once

#include <cstdint>

using Coord = int16_t;
