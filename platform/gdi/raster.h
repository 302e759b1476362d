// The rasteriser's pens and strokes, shared by the figure units.
#pragma once

#include "gdi/gdi_internal.h"

namespace gdi {

struct RealPen {
  bool null = true;
  uint32_t px = 0;
  uint32_t bkpx = 0;
  bool opaqueGaps = false;
  int width = 1;  // device pixels
  int style = PS_SOLID;
  bool insideFrame = false;
};
RealPen RealizePen(const Dc& dc);
// a / b rounded down and up (b > 0).
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
// The minor axis offset of step i of a one-pixel line of n major steps and
// m minor ones (n > 0), sMinor the minor direction.
int64_t LineMinorStep(int64_t i, int64_t m, int64_t n, int sMinor);
// A one-pixel line from a to b without b; phase is the style position.
void CosmeticLine(const Painter& p, POINT a, POINT b, const RealPen& pen, int& phase);
void StrokePolyline(const Painter& p, const POINT* pts, int n, const RealPen& pen);
// The pixels of a wide polyline through pts (the pen's dot at every vertex
// and a body per segment).
void WideLineSpans(const POINT* pts, int n, int width, SpanSet& out);
// The pixels of a wide pen stroking a figure's one-pixel border (the
// border's pixels in order around the figure, as a closed polyline).
void WideBorderSpans(const SpanSet& border, int width, SpanSet& out);
void PolygonSpansClipped(const POINT* pts, const int* counts, int polys, int fillMode, int ylo, int yhi,
                         SpanSet& out);

}  // namespace gdi
