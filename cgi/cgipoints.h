// The point records the graphics interface library's helpers take: device
// and VDC points as pairs of 16-bit integers, real points as pairs of
// doubles. Arrays of them are laid out as the callers' point buffers are.
#pragma once

#include <cstdint>

struct CgiPoint16 {
  int16_t x;
  int16_t y;
};

struct CgiRealPoint {
  double x;
  double y;
};
