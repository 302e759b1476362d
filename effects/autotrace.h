// Autotrace: the picture of a bitmap object becomes filled path objects. A
// click beside a colour edge traces the one colour area beyond the edge; a
// box traces every colour area inside it, each into its own path filled
// with the area's colour. The tracer maps the picture's pixels
// (effects/pixelview.h), follows each area's outline into raw points and
// hands them to the curve fitter (effects/curvefit.h).
#pragma once

#include <cstdint>

#include "base/coord.h"

// Traces the bitmap object under the point (equal points) or in the box
// the two points span, with the trace attributes: a plain colour fill and
// no line. The user's current attributes are the same afterwards.
void TraceAt(CoordPoint start, CoordPoint end);

// Traces the picture of a bitmap atom (a copy of its 20 words): a click
// when the two points are equal, the box they span otherwise. The show flag
// (1 from the tool, 0 from the freehand tool) shows the readout's message
// and progress and gives each path its area's colour. The paths are
// inserted by the curve builder; a box trace inserts them as one series.
void TraceBitmap(CoordPoint start, CoordPoint end, const uint16_t* atom, int16_t show);

// The pixel services of a trace, on the picture set up in PixelView.
struct PixelXY {
  int16_t x, y;
};
// From the click pixel outwards, ring by ring, the nearest pixel that is
// unmarked and differs from its neighbour towards the click; *px, *py move
// to it and its direction towards that neighbour (0 up, 1 right, 2 down,
// 3 left) is returned; -1 when no ring holds one.
int16_t FindEdgeStart(int32_t* px, int32_t* py);
// Marks the area of one colour around a seed pixel, using stack (capacity
// entries) for the seeds still to visit; a full stack ends the marking
// with a beep, leaving the area partly marked.
void FloodMarkRegion(int32_t px, int32_t py, int32_t colour, PixelXY* stack, int32_t capacity);
